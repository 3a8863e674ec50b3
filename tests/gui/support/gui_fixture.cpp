/*
 * Fills in the GUI fixture. SetUp adds the modal robot and the GUI interaction after the database
 * setup. openDataModule writes sistema_kel.ini into dir and connects a data module over it.
 * TearDown destroys the data module first, then the interaction it was built with, then the robot.
 */
#include "gui_fixture.h"

#include <QTest>

#include "settings/ini_file.h"

namespace kel::test {

std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
    return IniFile(path).readString(section, key, "<missing>");
}

void Settle(int ms) { QTest::qWait(ms); }

void GuiDatabaseTest::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    robot = std::make_unique<ModalRobot>();
    interaction = std::make_unique<gui::GuiInteraction>();
}

void GuiDatabaseTest::TearDown() {
    dm.reset();
    interaction.reset();
    robot.reset();
}

DataModule& GuiDatabaseTest::openDataModule(const std::string& systemIniExtra) {
    database().writeSystemIni(dir.path(), systemIniExtra);
    dm = std::make_unique<DataModule>(dir.path(), *interaction);
    EXPECT_TRUE(dm->create()) << "the data module did not connect";
    return *dm;
}

}  // namespace kel::test
