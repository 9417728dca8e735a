#include "ui/gui_vcocalpnl.h"

#include "engine/QM_Wavelore_globalvars.h"
#include "platform/sys/process.h"
#include "platform/sys/temp_file.h"
#include "platform/ui/userint.h"
#include "ui/control.h"
#include "ui/gui_buildflash.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

int vcocal_state = 0;
std::vector<vcocal_record> vcocal_records;
vcocalib vcocal_result{};

namespace {

namespace fs = std::filesystem;

constexpr int state_idle = 0;
constexpr int state_running = 1;
constexpr int state_finished = 2;

// The run's two files are named after it and after the instance that runs it.
constexpr const char* run_file_prefix = "vco";

// A line longer than this ends the run.
constexpr std::size_t linebuf_size = 8192;

// Holds a child only while the tool runs; reaping or terminating it releases it.
sys::ChildProcess vcocal_handle;
std::string vcocal_linebuf; // the incomplete tail of what has been read
std::streamoff vcocal_fileofs = 0;
// The run has delivered a record: from then on its fits make the result, even when every
// record is later rejected.
bool vcocal_delivered = false;
fs::path vcocal_outfile;
fs::path vcocal_scriptfile;

// A Tcl word in double quotes that stands for s exactly, whatever the path holds.
std::string tcl_quote(const std::string& s) {
    std::string q = "\"";
    for (const char c : s) {
        switch (c) {
        case '\n':
            q += "\\n";
            break;
        case '\r':
            q += "\\r";
            break;
        case '\t':
            q += "\\t";
            break;
        case '\\':
        case '"':
        case '$':
        case '[':
        case ']':
        case '{':
        case '}':
            q += '\\';
            q += c;
            break;
        default:
            q += c;
        }
    }
    return q + '"';
}

// The output path stands alone on the first line, where the tool's wrapper can find it.
std::string calibration_script(const fs::path& out) {
    return "set outpath " + tcl_quote(out.string()) + "\n" + R"(set out [open $outpath w]
if {[read cpustat 1] eq "D"} {
    puts $out "No Device connected"
    close $out
    exit
}
hwreset --on
fconfigure dbglink -buffering none -blocking 0 -translation auto
read dbglink
fconfigure dbglink -blocking 1

# Block at 0x0605: byte 0 the record count n; record x at 1 + 133 x: frequency register
# (4 bytes), range (1), 64 tuning-voltage samples (2 each), all little-endian.
proc le {bytes at len} {
    set v 0
    for {set k [expr {$len - 1}]} {$k >= 0} {incr k -1} {
        set v [expr {($v << 8) | [lindex $bytes [expr {$at + $k}]]}]
    }
    return $v
}
proc write_block {} {
    global out
    stop
    waitcpustopped
    set mem [read_mem -x 0x0605 0x19FB]
    write_mem -x 0x0605 0x00
    run
    binary scan $mem cu* bytes
    set n [lindex $bytes 0]
    for {set x 0} {$x < $n} {incr x} {
        set at [expr {1 + 133 * $x}]
        set line [format "R: %08X %02X" [le $bytes $at 4] [le $bytes [expr {$at + 4}] 1]]
        for {set i 0} {$i < 64} {incr i} {
            append line [format " %04X" [le $bytes [expr {$at + 5 + 2 * $i}] 2]]
        }
        puts $out $line
    }
    flush $out
    cpustate
    waitcpurunning
}
set done 0
proc on_line {} {
    global out done
    if {[gets dbglink line] < 0} { return }
    set at [string first "R: " $line 1]
    if {$at > 0} { set line [string range $line $at end] }
    if {[string first "#" $line] >= 0} {
        write_block
    } elseif {$line ne ""} {
        puts $out $line
        if {[string match -nocase "END*" $line]} { set done 1 }
    }
}
fileevent dbglink readable on_line
set timer [after 120000 {puts $out "TIMEOUT"; set done 2}]
connect
run
waitcpurunning
vwait done
after cancel $timer
close $out
exit
)";
}

void delete_run_files() {
    sys::delete_temp_file(vcocal_outfile);
    sys::delete_temp_file(vcocal_scriptfile);
}

void set_timer(int enabled) {
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_TIMER, ATTR_ENABLED, enabled);
}

void append_log(const std::string& line) {
    InsertTextBoxLine(VcoCalPnlNum, VCOCAL_LOG, -1, line);
    int total = 0;
    int visible = 0;
    GetCtrlAttribute(VcoCalPnlNum, VCOCAL_LOG, ATTR_TOTAL_LINES, &total);
    GetCtrlAttribute(VcoCalPnlNum, VCOCAL_LOG, ATTR_VISIBLE_LINES, &visible);
    if (total > visible)
        SetCtrlAttribute(VcoCalPnlNum, VCOCAL_LOG, ATTR_FIRST_VISIBLE_LINE, total - visible);
}

// "R: %x %x " and 64 more hexadecimal numbers; anything after the 64th is ignored.
bool parse_record(const std::string& line, uint32_t& freqreg, uint32_t& range,
                  uint32_t vtune[vcocal_nsamples]) {
    unsigned f = 0;
    unsigned r = 0;
    int pos = 0;
    if (std::sscanf(line.c_str(), "R: %x %x %n", &f, &r, &pos) != 2) return false;
    const char* p = line.c_str() + pos;
    for (int i = 0; i < vcocal_nsamples; ++i) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(p, &end, 16);
        if (end == p) return false;
        vtune[i] = static_cast<uint32_t>(v);
        p = end;
    }
    freqreg = f;
    range = r;
    return true;
}

void refit(int final) {
    if (!vcocal_delivered) return;
    vcocal_drop_short_sweeps(final);
    vcocal_fit_ranges();
    vcocal_fit_vcoi_lines();
}

// The first complete line leaves the buffer; false when it holds none.
bool take_line(std::string& line) {
    const std::size_t lf = vcocal_linebuf.find('\n');
    if (lf == std::string::npos) return false;
    line.assign(vcocal_linebuf, 0, lf);
    vcocal_linebuf.erase(0, lf + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Returns true when the line was a record.
bool handle_line(const std::string& line) {
    append_log(line);
    if (line.compare(0, 3, "END") == 0) {
        refit(1);
        vcocal_plot_summary();
        if (vcocal_state == state_running) {
            vcocal_handle.terminate();
            vcocal_finish();
        }
        return false;
    }
    if (line.compare(0, 9, "No Device") == 0) {
        vcocal_abort();
        return false;
    }
    uint32_t freqreg = 0;
    uint32_t range = 0;
    uint32_t vtune[vcocal_nsamples];
    if (!parse_record(line, freqreg, range, vtune)) return false;
    vcocal_delivered = true;
    vcocal_add_record(freqreg, range, vtune);
    return true;
}

int startvcocal_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    compile_and_download(get_name_vcocal());
    vcocal_launch();
    return 0;
}

int stopvcocal_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) vcocal_abort();
    return 0;
}

int saveclosevcocal_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    vcocal_abort();
    HidePanel(VcoCalPnlNum);
    set_vcocalib(vcocal_result);
    set_wlstate(WlState::Modified);
    return 0;
}

int quitvcocal_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    vcocal_abort();
    HidePanel(VcoCalPnlNum);
    return 0;
}

int tickvcocal_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_TIMER_TICK) vcocal_poll();
    return 0;
}

} // namespace

const char* get_name_vcocal() {
    return "VCOCAL";
}

int vcocal_launch() {
    if (vcocal_state == state_running) return -1;
    const std::optional<fs::path> out = sys::create_owned_temp_file(run_file_prefix);
    if (!out) return -1;
    const std::optional<fs::path> script = sys::create_owned_temp_file(run_file_prefix);
    if (!script) {
        sys::delete_temp_file(*out);
        return -1;
    }
    {
        std::ofstream s(*script, std::ios::binary | std::ios::trunc);
        s << calibration_script(*out);
        s.close();
        if (!s) {
            sys::delete_temp_file(*out);
            sys::delete_temp_file(*script);
            return -1;
        }
    }
    // create_owned_temp_file has made the output file, so it exists and is empty.
    const sys::Command cmd{qmprog_path / "qmprog", {script->string()}, {}};
    if (const sys::Status started = vcocal_handle.start(cmd); !started) {
        const std::string line = cmd.program.string() + " \"" + script->string() + "\"";
        std::fprintf(stderr, "Cannot launch %s\n%s\n", line.c_str(), started.error.c_str());
        sys::delete_temp_file(*out);
        sys::delete_temp_file(*script);
        return -1;
    }
    vcocal_begin(*out, *script);
    return 0;
}

void vcocal_begin(const fs::path& out, const fs::path& script) {
    vcocal_outfile = out;
    vcocal_scriptfile = script;
    vcocal_state = state_running;
    vcocal_greyout();
    set_timer(1);
    ResetTextBox(VcoCalPnlNum, VCOCAL_LOG, "");
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_LOG, ATTR_TEXT_COLOR, VAL_BLACK);
    vcocal_linebuf.clear();
    vcocal_fileofs = 0;
    vcocal_records.clear();
    vcocal_records.reserve(64);
    vcocal_delivered = false;
}

void vcocal_poll() {
    if (vcocal_state != state_running) return;
    // A child that can no longer be waited for counts as ended; either way the run ends
    // after this last read.
    if (vcocal_handle.poll() == sys::ChildProcess::State::running) {
        vcocal_read_output();
        return;
    }
    vcocal_read_output();
    if (vcocal_state == state_running) vcocal_finish();
}

void vcocal_read_output() {
    std::ifstream in(vcocal_outfile, std::ios::binary);
    if (!in) return vcocal_abort();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (!in || size < 0) return vcocal_abort();
    if (size <= vcocal_fileofs) return;
    in.seekg(vcocal_fileofs);
    if (!in) return vcocal_abort();

    bool added = false;
    std::string line;
    // A line may end the run and re-read the file in between, so every round starts again
    // from the shared position and buffer.
    for (;;) {
        std::streamoff n = size - vcocal_fileofs;
        if (n <= 0) break;
        const std::size_t room = linebuf_size - vcocal_linebuf.size();
        if (room == 0) {
            in.close();
            return vcocal_abort();
        }
        n = std::min<std::streamoff>(n, static_cast<std::streamoff>(room));
        const std::size_t had = vcocal_linebuf.size();
        vcocal_linebuf.resize(had + static_cast<std::size_t>(n));
        in.read(vcocal_linebuf.data() + had, n);
        const std::streamsize got = in.gcount();
        vcocal_linebuf.resize(had + static_cast<std::size_t>(got));
        if (got <= 0) break;
        vcocal_fileofs += got;
        while (take_line(line))
            added = handle_line(line) || added;
    }
    if (added) {
        refit(0);
        if (!vcocal_records.empty()) vcocal_show_record(vcocal_records.back());
        vcocal_plot_summary();
    }
}

void vcocal_finish() {
    if (vcocal_state == state_running) {
        vcocal_state = state_finished;
        ResetTextBox(VcoCalPnlNum, VCOCAL_LOG, "");
        vcocal_linebuf.clear();
        vcocal_fileofs = 0;
        vcocal_records.clear();
        vcocal_read_output();
    }
    vcocal_state = state_finished;
    vcocal_greyout();
    set_timer(0);
    delete_run_files();
}

void vcocal_abort() {
    if (vcocal_state != state_running) return;
    vcocal_handle.terminate();
    vcocal_finish();
    vcocal_state = state_idle;
    vcocal_greyout();
}

void vcocal_delete_leftovers() {
    sys::delete_orphaned_temp_files(run_file_prefix);
}

void vcocal_greyout() {
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_STARTCAL, ATTR_DIMMED, vcocal_state == state_running);
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_STOPCAL, ATTR_DIMMED, vcocal_state != state_running);
    SetCtrlAttribute(VcoCalPnlNum, VCOCAL_SAVECLOSE, ATTR_DIMMED, vcocal_state != state_finished);
}

void InitVcoCalPnl() {
    // The panel works on the open project and goes with it: a run left going must not
    // outlive it, so the tool ends and the run's files go rather than being orphaned.
    if (vcocal_state == state_running) {
        vcocal_handle.terminate();
        set_timer(0);
        delete_run_files();
    }
    vcocal_state = state_idle;
    // Nor may the run's records, its fit or what the panel shows of them pass to the next
    // project: the panel starts as the program does.
    vcocal_records.clear();
    vcocal_result = {};
    ResetTextBox(VcoCalPnlNum, VCOCAL_LOG, "");
    DefaultCtrl(VcoCalPnlNum, VCOCAL_VTUNEGRAPHTITLE);
    DeleteGraphPlot(VcoCalPnlNum, VCOCAL_VTUNEGRAPH, -1);
    DeleteGraphPlot(VcoCalPnlNum, VCOCAL_RNGGRAPH, -1);
    vcocal_greyout();
    HidePanel(VcoCalPnlNum);
}

void gui_restrict_vcocal_panel() {}

void check_vcocal() {}

void vcocal_housekeeping_gui() {
    gui_restrict_vcocal_panel();
    check_vcocal();
    vcocal_greyout();
}

void register_gui_vcocalpnl_callbacks() {
    RegisterCallback("startvcocal_CB", startvcocal_CB);
    RegisterCallback("stopvcocal_CB", stopvcocal_CB);
    RegisterCallback("saveclosevcocal_CB", saveclosevcocal_CB);
    RegisterCallback("quitvcocal_CB", quitvcocal_CB);
    RegisterCallback("tickvcocal_CB", tickvcocal_CB);
    RegisterCallback("logvcocal_CB", logvcocal_CB);
}
