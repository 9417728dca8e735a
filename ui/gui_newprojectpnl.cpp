#include "ui/gui_newprojectpnl.h"

#include "platform/sys/files.h"
#include "platform/sys/program_dir.h"
#include "platform/sys/registry.h"
#include "platform/ui/userint.h"

#include <optional>
#include <string>

void InitNewProjectPnl() {}

void calcregs() {}

void saveout(int) {}

void read_zavarizidu_path() {
    using sys::Hive;
    const std::filesystem::path bundled = sys::program_dir() / "tools";

    std::optional<std::string> build = sys::registry_read(Hive::LocalMachine, "Software\\VoVezuRarova", "Path");
    if (!build) build = sys::registry_read(Hive::CurrentUser, "Software\\VoVezuRarova", "Path");
    vovezurarova_path = (build ? std::filesystem::path(*build) : bundled / "VoVezuRarova") / "bin";

    const std::optional<std::string> flash =
        sys::registry_read(Hive::LocalMachine, "Software\\QUMARO\\QMPROG", "InstallDir");
    qmprog_path = (flash ? std::filesystem::path(*flash) : bundled / "QMPROG") / "bin";

    if (!sys::file_exists(vovezurarova_path / "vovezurarova"))
        MessagePopup("Error", "DoDedu::Vavara was not found");
    if (!sys::file_exists(qmprog_path / "qmprog"))
        MessagePopup("Error", "QMPROG was not found");
}
