// The chart module is found beside the program or in an installed tree's library folder; a
// missing or broken module is reported, and named.
#include "gui_fixture.h"
#include "platform/qt/chart_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace guitest {
namespace {

using qtfe::kChartModuleFile;

QString built_module() {
    return QCoreApplication::applicationDirPath() + "/" + kChartModuleFile;
}

TEST(ChartModuleTest, TheProgramFindsItsModule) {
    const QStringList folders = qtfe::chart_module_folders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], QCoreApplication::applicationDirPath());
    EXPECT_EQ(folders[1],
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/qm-wavelore"));
    QString error;
    EXPECT_NE(qtfe::load_chart_module(folders, &error), nullptr) << error.toStdString();
}

// Only the second folder holds a copy of the module, and the "bin" folder under the temporary tree
// is never created, so a successful load shows that the search passes over a folder without the
// module.
TEST(ChartModuleTest, TheFirstFolderThatHoldsTheModuleIsUsed) {
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString lib = tree.path() + "/lib/qm-wavelore";
    ASSERT_TRUE(QDir().mkpath(lib));
    ASSERT_TRUE(QFile::copy(built_module(), lib + "/" + kChartModuleFile));
    QString error;
    EXPECT_NE(qtfe::load_chart_module({tree.path() + "/bin", lib}, &error), nullptr)
        << error.toStdString();
}

// One broken case: the test's name, the bytes written as the module file, and the text the error
// must contain.
struct Broken {
    const char* what;
    QByteArray content; // of the module file; empty: no file
    const char* says;   // part of the message
};

class BrokenModuleTest : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenModuleTest, IsReported) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Empty content writes no file, which gives the missing-module case; any other content is
    // written under the module's file name.
    if (!GetParam().content.isEmpty()) {
        QFile file(folder.path() + "/" + kChartModuleFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    QString error;
    // The load must return null and still fill the error text.
    EXPECT_EQ(qtfe::load_chart_module({folder.path()}, &error), nullptr);
    EXPECT_TRUE(error.contains(GetParam().says)) << error.toStdString();
}

const Broken broken[] = {
    {"missing", "", "libqmw_charts.so is in none of"},
    {"not_a_library", "not a shared object\n", "libqmw_charts.so"},
};

// Each case's what becomes its test name.
INSTANTIATE_TEST_SUITE_P(Modules, BrokenModuleTest, ::testing::ValuesIn(broken),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace guitest
