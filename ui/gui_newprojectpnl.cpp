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
    return sys::program_dir() / "template_firmware_7310";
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

bool make_subdirs(const fs::path& project) {
    for (const char* sub : {"TESTS", "VCOCAL", "COMMON", CODE_SNIPPETS_DIR})
        if (!sys::make_dir(project / sub).ok) return false;
    return true;
}

bool copy_templates(const fs::path& project) {
    const fs::path from = template_dir();
    for (const char* sub : {"TESTS", "VCOCAL", "COMMON"})
        if (!sys::copy_dir_files(from / sub, project / sub)) return false;
    return bool(sys::copy_file(from / CODE_SNIPPETS_DIR / "basictests.h",
                               project / CODE_SNIPPETS_DIR / "basictests.h"));
}

int ask_save(const char* discard, const char* save) {
    return GenericMessagePopup("Modified Parameters", MODIFIED_TEXT, "Cancel", discard, save,
                               nullptr, VAL_GENERIC_POPUP_NO_CTRL, VAL_GENERIC_POPUP_BTN3,
                               VAL_GENERIC_POPUP_BTN3, VAL_GENERIC_POPUP_BTN1);
}

// The calibration panel works on the project: it goes with it.
void close_project() {
    InitVcoCalPnl();
    set_wlstate(3);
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
    if (!sys::make_dir(projectdir).ok) {
        MessagePopup("Error", "Could not create directory!");
        return;
    }
    // Read before init_clean, which refills the ring.
    int compiler = 0;
    GetCtrlVal(NewprojPnlNum, NEWPROJPNL_COMPILER, &compiler);
    init_clean();
    if (!make_subdirs(projectdir)) {
        MessagePopup("Error", "Could not create directory!");
        return;
    }
    if (!copy_templates(projectdir)) {
        MessagePopup("Error", "Could not copy files!");
        return;
    }
    HidePanel(NewprojPnlNum);
    read_xml(template_dir() / STATE_FILE_NAME);
    state_set_compiler(compiler);
    housekeeping_gui();
    calcregs();
    saveout(0);
    set_wlstate(1);
    save_user_basedir(ctrl_text(NEWPROJPNL_BASEDIR));
    SetPanelAttribute(MainPnlNum, ATTR_TITLE, projectdir.string());
}

void calcregs() {
    set_rxtx_registers();
    call_hook(panel_hooks.init_xpert_table);
    set_wlstate(1);
}

int saveout(int copy) {
    // Without a project every path would fall into the working folder.
    if (projectdir.empty()) {
        MessagePopup("Error", "No project is open: the output was not written.");
        return 1;
    }
    std::vector<fs::path> failed = code_snippets().failed;
    if (!write_xml()) failed.push_back(projectdir / STATE_FILE_NAME);
    if (copy) copy_mains();
    if (!failed.empty()) {
        std::string text = "The following files could not be written:";
        for (const fs::path& f : failed)
            text += "\n" + f.string();
        MessagePopup("Error", text);
        return 1;
    }
    set_wlstate(2);
    return 0;
}

void copy_mains() {
    for (const char* sub : {"SLAVE", "MASTER"}) {
        const fs::path dir = projectdir / sub;
        if (sys::path_exists(dir)) continue;
        if (sys::make_dir(dir).ok) sys::copy_dir_files(template_dir() / sub, dir);
    }
}

int read_user_basedir(std::string& basedir) {
    const std::optional<std::string> v =
        sys::registry_read(sys::Hive::CurrentUser, USER_KEY, BASEDIR_VALUE);
    if (!v) return 1;
    basedir = *v;
    return 0;
}

void save_user_basedir(const std::string& basedir) {
    sys::registry_write(USER_KEY, BASEDIR_VALUE, basedir);
}

void read_zavarizidu_path() {
    using sys::Hive;
    const fs::path bundled = sys::program_dir() / "tools";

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
    set_wlstate(2);
    housekeeping_gui();
}

void menu_closeproject_CB(int, int, void*, int) {
    if (wlstate == 2) {
        close_project();
        return;
    }
    const int answer = ask_save("Close without saving", "Save & Close");
    if (answer == 2) {
        close_project();
    } else if (answer == 3) {
        if (wlstate == 0) calcregs();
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
