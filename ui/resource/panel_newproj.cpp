/*
 * Builds the New Project dialog. It has a project section with the folder, name, browse button,
 * derived directory and a compiler ring, and an about section of five fixed text lines. The Create
 * and Cancel buttons sit outside any section. Folder and name edits both go to projtitle_CB, and
 * Create calls createnewproject_CB.
 */
#include "ui/resource/panels.h"

using namespace uir;

namespace {
// Section keys used as the first layout field; the about lines fill rows 0 to 4 of their section
// in reading order.
const char* const project = "New project";
const char* const about = "About the project";
} // namespace

// Create stays dimmed until base folder and name are both given; the compiler ring shows
// only when more than one compiler is found.
Panel uir_panels::newproj_panel() {
    // The resulting directory is display-only and sits in row 2, under the folder in row 0 and the
    // name in row 1; the browse button takes column 1 of the folder row. The default name
    // NewProject means the name half of the Create condition starts filled. Unlike the kit panel's
    // ring, this compiler ring names no callback, and 0 selects SDCC. Create and Cancel share the
    // unnamed section in columns 0 and 1.
    return {
        UIR_PANEL(NEWPROJPNL), .title = "QM-WaveLore",
        .controls = {
            {UIR_CONTROL(NEWPROJPNL_DECORATION)},
            {UIR_CONTROL(NEWPROJPNL_PROJDIR), .kind = Kind::String, .type = ValueType::Text,
             .label = "Resulting project directory", .indicator = true,
             .layout = {project, 2, 0, 2}},
            {UIR_CONTROL(NEWPROJPNL_BASEDIR), .kind = Kind::String, .type = ValueType::Text,
             .label = "Folder to create project in", .callback = "projtitle_CB",
             .layout = {project, 0, 0}},
            {UIR_CONTROL(NEWPROJPNL_PROJTITLE), .kind = Kind::String, .type = ValueType::Text,
             .label = "Project Name", .text = "NewProject", .callback = "projtitle_CB",
             .layout = {project, 1, 0, 2}},
            {UIR_CONTROL(NEWPROJPNL_CREATE), .kind = Kind::Button, .label = "Create Project",
             .dimmed = true, .callback = "createnewproject_CB", .layout = {"", 0, 0}},
            {UIR_CONTROL(NEWPROJPNL_CANCEL), .kind = Kind::Button, .label = "Cancel",
             .callback = "QuitPnl", .layout = {"", 0, 1}},
            {UIR_CONTROL(NEWPROJPNL_BROWSE), .kind = Kind::Button, .label = "...",
             .callback = "browse_CB", .layout = {project, 0, 1}},
            {UIR_CONTROL(NEWPROJPNL_TEXTMSG), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "Code skeletons for the master and slave modules are created",
             .layout = {about, 0, 0}},
            {UIR_CONTROL(NEWPROJPNL_TEXTMSG_2), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "in the project directory.", .layout = {about, 1, 0}},
            {UIR_CONTROL(NEWPROJPNL_TEXTMSG_3), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "They can be downloaded as they are for testing.", .layout = {about, 2, 0}},
            {UIR_CONTROL(NEWPROJPNL_TEXTMSG_4), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "The project can be reopened later", .layout = {about, 3, 0}},
            {UIR_CONTROL(NEWPROJPNL_TEXTMSG_5), .kind = Kind::TextMsg, .type = ValueType::Text,
             .text = "to change radio parameters.", .layout = {about, 4, 0}},
            {UIR_CONTROL(NEWPROJPNL_COMPILER), .kind = Kind::Ring, .type = ValueType::Int,
             .label = "Compiler", .value = 0, .items = {{"SDCC", 0}, {"IAR", 1}}, .hidden = true,
             .dimmed = true, .layout = {project, 3, 0}},
        }};
}
