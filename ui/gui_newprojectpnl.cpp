#include "ui/gui_newprojectpnl.h"

#include "engine/panel_hooks.h"
#include "engine/set_registers.h"
#include "engine/state.h"
#include "engine/state_rules.h"
#include "output/code_snippets.h"
#include "output/fileio.h"
#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/sys/registry.h"
#include "platform/ui/userint.h"
#include "ui/QM_Wavelore.h"
#include "ui/control.h"
#include "ui/gui_vcocalpnl.h"
#include "ui/resource/QM_Wavelore.h"
#include "ui/resource/panel_handles.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char USER_KEY[] = "Software\\QMWavelore";
constexpr char BASEDIR_VALUE[] = "LastBasedir";
constexpr char MODIFIED_TEXT[] = "Some parameters have been modified. Save now?";

fs::path template_dir() {
    return sys::program_files().data / "template_firmware_7310";
}

// The user's home folder stands in for the drive root as the first base folder.
std::string default_basedir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "";
}

std::string ctrl_text(int control) {
    std::string text;
    GetCtrlVal(NewprojPnlNum, control, &text);
    return text;
}

// Joined as text, not with path's operator/, so that a name starting with '/' cannot
// replace the base folder.
std::string project_path(const std::string& base, const std::string& name) {
    if (!base.empty() && base.back() == '/') return base + name;
    return base + "/" + name;
}

sys::Status make_subdirs(const fs::path& project) {
    for (const char* sub : {"TESTS", "VCOCAL", "COMMON", CODE_SNIPPETS_DIR})
        if (const sys::MakeDirResult made = sys::make_dir(project / sub); !made.ok)
            return sys::Status::failure(made.error);
    return {};
}

sys::Status copy_templates(const fs::path& project) {
    const fs::path from = template_dir();
    for (const char* sub : {"TESTS", "VCOCAL", "COMMON"})
        if (sys::Status copied = sys::copy_dir_files(from / sub, project / sub); !copied)
            return copied;
    return sys::copy_file(from / CODE_SNIPPETS_DIR / "basictests.h",
                          project / CODE_SNIPPETS_DIR / "basictests.h");
}

// Removes a folder that this operation made, with all it holds by now, so that a failed
// attempt leaves nothing in the way of the next one.
sys::Status remove_made_dir(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) return sys::Status::failure("Cannot remove " + dir.string() + ": " + ec.message());
    return {};
}

// Ends a creation that failed after it made the project folder: the folder goes again.
void abandon_creation(const char* message, const sys::Status& why) {
    std::string text = std::string(message) + "\n" + why.error;
    if (const sys::Status removed = remove_made_dir(projectdir); !removed)
        text += "\n" + removed.error;
    MessagePopup("Error", text);
}

int ask_save(const char* discard, const char* save) {
    return GenericMessagePopup("Modified Parameters", MODIFIED_TEXT, "Cancel", discard, save,
                               nullptr, VAL_GENERIC_POPUP_NO_CTRL, VAL_GENERIC_POPUP_BTN3,
                               VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN1);
}

// The calibration panel works on the project: it goes with it.
void close_project() {
    InitVcoCalPnl();
    set_wlstate(WlState::NoProject);
}

} // namespace

void InitNewProjectPnl() {
    fill_compiler_list();
}

void fill_compiler_list() {
    DeleteListItem(NewprojPnlNum, NEWPROJPNL_COMPILER, 0, -1);
    const int mask = state_get_compilermask();
    if (mask & 1) InsertListItem(NewprojPnlNum, NEWPROJPNL_COMPILER, -1, "SDCC", 0);
    if (mask & 2) InsertListItem(NewprojPnlNum, NEWPROJPNL_COMPILER, -1, "IAR", 1);
    const int choice = mask >= 2;
    SetCtrlAttribute(NewprojPnlNum, NEWPROJPNL_COMPILER, ATTR_VISIBLE, choice);
    SetCtrlAttribute(NewprojPnlNum, NEWPROJPNL_COMPILER, ATTR_DIMMED, !choice);
}

void update_newprojectpath() {
    const std::string base = ctrl_text(NEWPROJPNL_BASEDIR);
    const std::string name = ctrl_text(NEWPROJPNL_PROJTITLE);
    SetCtrlVal(NewprojPnlNum, NEWPROJPNL_PROJDIR, project_path(base, name));
    SetCtrlAttribute(NewprojPnlNum, NEWPROJPNL_CREATE, ATTR_DIMMED, base.empty() || name.empty());
}

void createnewproject() {
    projectdir = ctrl_text(NEWPROJPNL_PROJDIR);
    if (sys::path_exists(projectdir)) {
        MessagePopup("Error", "Directory already exists!");
        return;
    }
    const sys::MakeDirResult made = sys::make_dir(projectdir);
    if (!made.ok) {
        MessagePopup("Error", "Could not create directory!\n" + made.error);
        return;
    }
    // Made by someone else since the test above: neither ours to fill nor to remove.
    if (made.existed) {
        MessagePopup("Error", "Directory already exists!");
        return;
    }
    // Read before init_clean, which refills the ring.
    int compiler = 0;
    GetCtrlVal(NewprojPnlNum, NEWPROJPNL_COMPILER, &compiler);
    init_clean();
    if (const sys::Status s = make_subdirs(projectdir); !s) {
        abandon_creation("Could not create directory!", s);
        return;
    }
    if (const sys::Status s = copy_templates(projectdir); !s) {
        abandon_creation("Could not copy files!", s);
        return;
    }
    HidePanel(NewprojPnlNum);
    // An unreadable template has been told by the reader; the project goes on as from a
    // template without any key, which settles the settings that init_clean has set as Open
    // does, so that the files follow what the panels show.
    if (read_xml(template_dir() / STATE_FILE_NAME) != 0) read_xml_without_keys();
    state_set_compiler(compiler);
    housekeeping_gui();
    calcregs();
    // A new project starts unsaved, with Save offered: its MASTER and SLAVE come with the
    // first Save. A failed save has named its files and left it so.
    if (saveout(0) == 0) set_wlstate(WlState::Calculated);
    // Only a convenience for the next New is lost, so no popup interrupts the new project.
    if (const sys::Status s = save_user_basedir(ctrl_text(NEWPROJPNL_BASEDIR)); !s)
        std::fprintf(stderr, "The base folder was not remembered: %s\n", s.error.c_str());
    SetPanelAttribute(MainPnlNum, ATTR_TITLE, projectdir.string());
}

void calcregs() {
    set_rxtx_registers();
    call_hook(panel_hooks.init_xpert_table);
    set_wlstate(WlState::Calculated);
}

int saveout(int copy) {
    // Without a project every path would fall into the working folder.
    if (projectdir.empty()) {
        MessagePopup("Error", "No project is open: the output was not written.");
        return 1;
    }
    std::vector<std::string> failed = code_snippets().failed;
    if (const sys::Status written = write_xml(); !written) failed.push_back(written.error);
    if (copy) {
        const std::vector<std::string> not_copied = copy_mains();
        failed.insert(failed.end(), not_copied.begin(), not_copied.end());
    }
    if (!failed.empty()) {
        std::string text = "The following files could not be written:";
        for (const std::string& f : failed)
            text.append("\n").append(f);
        MessagePopup("Error", text);
        return 1;
    }
    set_wlstate(WlState::Saved);
    return 0;
}

std::vector<std::string> copy_mains() {
    std::vector<std::string> failed;
    for (const char* sub : {"SLAVE", "MASTER"}) {
        const fs::path dir = projectdir / sub;
        if (sys::path_exists(dir)) continue;
        const sys::MakeDirResult made = sys::make_dir(dir);
        if (!made.ok) {
            failed.push_back(made.error);
            continue;
        }
        const sys::Status copied = sys::copy_dir_files(template_dir() / sub, dir);
        if (copied) continue;
        failed.push_back(copied.error);
        // Half a sub-project would stop the next Save from copying it whole; a folder that
        // someone else made in the meantime is not ours to remove.
        if (made.existed) continue;
        if (const sys::Status removed = remove_made_dir(dir); !removed)
            failed.push_back(removed.error);
    }
    return failed;
}

int read_user_basedir(std::string& basedir) {
    const std::optional<std::string> v =
        sys::registry_read(sys::Hive::CurrentUser, USER_KEY, BASEDIR_VALUE);
    if (!v) return 1;
    basedir = *v;
    return 0;
}

sys::Status save_user_basedir(const std::string& basedir) {
    return sys::registry_write(USER_KEY, BASEDIR_VALUE, basedir);
}

void read_zavarizidu_path() {
    using sys::Hive;
    const fs::path bundled = sys::program_files().tools;

    std::optional<std::string> build =
        sys::registry_read(Hive::LocalMachine, "Software\\VoVezuRarova", "Path");
    if (!build) build = sys::registry_read(Hive::CurrentUser, "Software\\VoVezuRarova", "Path");
    vovezurarova_path = (build ? fs::path(*build) : bundled / "VoVezuRarova") / "bin";

    const std::optional<std::string> flash =
        sys::registry_read(Hive::LocalMachine, "Software\\QUMARO\\QMPROG", "InstallDir");
    qmprog_path = (flash ? fs::path(*flash) : bundled / "QMPROG") / "bin";

    if (!sys::file_exists(vovezurarova_path / "vovezurarova"))
        MessagePopup("Error", "DoDedu::Vavara was not found");
    if (!sys::file_exists(qmprog_path / "qmprog")) MessagePopup("Error", "QMPROG was not found");
}

int projtitle_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT || event == EVENT_VAL_CHANGED) update_newprojectpath();
    return 0;
}

int browse_CB(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    std::string chosen;
    if (DirSelectPopup(ctrl_text(NEWPROJPNL_BASEDIR), "Choose directory", 1, 1, &chosen) == 1) {
        SetCtrlVal(NewprojPnlNum, NEWPROJPNL_BASEDIR, chosen);
        update_newprojectpath();
    }
    return 0;
}

int createnewproject_CB(int, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) createnewproject();
    return 0;
}

void menu_newproject_CB(int, int, void*, int) {
    SetCtrlAttribute(NewprojPnlNum, NEWPROJPNL_CREATE, ATTR_DIMMED, 1);
    SetCtrlVal(NewprojPnlNum, NEWPROJPNL_PROJTITLE, "NewProject");
    std::string base;
    if (read_user_basedir(base) != 0) base = default_basedir();
    SetCtrlVal(NewprojPnlNum, NEWPROJPNL_BASEDIR, base);
    update_newprojectpath();
    InitNewProjectPnl();
    DisplayPanel(NewprojPnlNum);
    SetActiveCtrl(NewprojPnlNum, NEWPROJPNL_PROJTITLE);
}

void menu_openproject_CB(int, int, void*, int) {
    std::string start;
    if (read_user_basedir(start) != 0) start.clear();
    std::string chosen;
    if (DirSelectPopup(start, "Select Project Directory", 1, 0, &chosen) != 1) return;
    projectdir = chosen;
    SetPanelAttribute(MainPnlNum, ATTR_TITLE, projectdir.string());
    init_clean();
    if (read_xml(projectdir / STATE_FILE_NAME) != 0) {
        // No project is open: the title says so again.
        SetPanelAttribute(MainPnlNum, ATTR_TITLE, PanelTitle);
        return;
    }
    HidePanel(NewprojPnlNum);
    set_wlstate(WlState::Saved);
    housekeeping_gui();
}

void menu_closeproject_CB(int, int, void*, int) {
    if (wlstate == WlState::Saved) {
        close_project();
        return;
    }
    const int answer = ask_save("Close without saving", "Save & Close");
    if (answer == 2) {
        close_project();
    } else if (answer == 3) {
        if (wlstate == WlState::Modified) calcregs();
        // A failed save keeps the project open, so that nothing unsaved is lost.
        if (saveout(1) == 0) close_project();
    }
}

void register_gui_newprojectpnl_callbacks() {
    RegisterCallback("projtitle_CB", projtitle_CB);
    RegisterCallback("browse_CB", browse_CB);
    RegisterCallback("createnewproject_CB", createnewproject_CB);
    RegisterCallback("menu_newproject_CB", menu_newproject_CB);
    RegisterCallback("menu_openproject_CB", menu_openproject_CB);
    RegisterCallback("menu_closeproject_CB", menu_closeproject_CB);
}
