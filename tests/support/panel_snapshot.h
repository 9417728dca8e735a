/*
 * Builds one string from the panel model: for each of twelve handles in a fixed order, a header
 * line with the panel's constant, then one line per control, so two snapshots compare equal only
 * when every listed field of every control matches.
 */
#pragma once
// What the panels show, as text to compare: every control's value, label, items, lines, cells
// and looks.
#include "platform/ui/model.h"
#include "ui/resource/panel_handles.h"

#include <cstddef>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string panel_snapshot() {
    std::ostringstream out;
    for (const int handle : {NewprojPnlNum, MainPnlNum, RxstartPnlNum, WORPnlNum, PhyPnlNum,
                             FramingPnlNum, PincfgPnlNum, BasicTestsPnlNum, ExpertPnlNum,
                             SynctimingPnlNum, HwcfgPnlNum, VcoCalPnlNum}) {
        const ui::PanelState* p = ui::find_panel(handle);
        // A handle whose panel is not loaded is skipped and leaves no header line.
        if (p == nullptr) continue;
        out << "panel " << p->constant << '\n';
        for (std::size_t i = 0; i < p->controls.size(); ++i) {
            const ui::ControlState& c = p->controls[i];
            // Controls are numbered from 1 by their place in the list; std::hexfloat stays set for
            // the rest of the stream, so every number, cells included, prints exactly; dimmed,
            // visible and hot print with no space between.
            out << i + 1 << ' ' << std::hexfloat << c.number << " [" << c.text << "] " << c.selected
                << " [" << c.label << "] " << c.dimmed << c.visible << c.hot << ' ' << c.text_color;
            for (const auto& item : c.items)
                out << " item[" << item.label << "]";
            for (const auto& line : c.lines)
                out << " line[" << line << "]";
            for (const auto& row : c.rows)
                for (const ui::Cell& cell : row)
                    out << " cell[" << static_cast<int>(cell.type) << ' ' << cell.number << ' '
                        << cell.text << ' ' << cell.bg_color << "]";
            out << '\n';
        }
    }
    return out.str();
}

} // namespace testsupport
