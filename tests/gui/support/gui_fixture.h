#pragma once
// What the GUI tests share: finding a window's controls by their names, a
// fixture with a data module over the test database and the modal robot,
// and reading back the settings files.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

#include "data/data_module.h"
#include "gui_interaction.h"
#include "modal_robot.h"
#include "temp_dir.h"
#include "test_database.h"

namespace kel::test {

// The control with this object name (the test fails when there is none).
template <typename T>
T* Child(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no control named " << name;
    return found;
}

// A value of a settings file in the folder, as stored (Windows-1252).
std::string IniValue(const std::string& path, const std::string& section, const std::string& key);

// Lets queued clicks and repaints run.
void Settle(int ms = 30);

// A data module over the suite's database, with the program's real message
// boxes answered by the robot.
class GuiDatabaseTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // sistema_kel.ini for the suite's database in `dir`, then the data module.
    DataModule& openDataModule(const std::string& systemIniExtra = {});

    TempDir dir;
    std::unique_ptr<gui::GuiInteraction> interaction;
    std::unique_ptr<DataModule> dm;
    std::unique_ptr<ModalRobot> robot;
};

}  // namespace kel::test
