/*
 * Checks RegistrationCellLook against a table of cases. Each case stacks one more flag over the
 * one before it. Each case checks the background, the text colour and boldness, and two named
 * colours are pinned to fixed values.
 */
#include <gtest/gtest.h>

#include <QPalette>

#include "registration_grid.h"
#include "window_helpers.h"

using namespace kel;
using namespace kel::gui;

namespace {

TEST(RegistrationGridTest, CellColoursStackInTheirOrder) {
    // Base is set to white and Text to black, so the plain and unselected cases have known colours
    // to compare with.
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    const QColor navy(Qt::darkBlue), white(Qt::white), black(Qt::black);
    struct Case {
        const char* what;
        int row;
        bool selected, editable, grey, red;
        QColor background, text;
        bool bold;
    };
    // The order of the cases shows precedence. The editable background wins over selection, but
    // selection still makes the text bold. Grey wins over editable and selected and keeps the
    // selection's white text. Red wins over grey. Row index 0 is shown as row 1, so it gets the
    // alternate colour.
    const Case cases[] = {
        {"row 1 is odd", 0, false, false, false, false, AlternateRowColor(), black, false},
        {"row 2", 1, false, false, false, false, white, black, false},
        {"selected", 1, true, false, false, false, navy, white, true},
        {"editable", 0, false, true, false, false, EditableCellColor(), black, false},
        {"selected editable keeps black text", 1, true, true, false, false, EditableCellColor(), black, true},
        {"grey over editable", 0, false, true, true, false, NotTakingPartColor(), black, false},
        {"grey over selected keeps white", 1, true, false, true, false, NotTakingPartColor(), white, true},
        {"red over grey", 2, false, false, true, true, InconsistentRowColor(), black, false},
    };
    for (const Case& c : cases) {
        // Labels any failing expectation with the case's name.
        SCOPED_TRACE(c.what);
        CellLook look = RegistrationCellLook(c.row, c.selected, c.editable, c.grey, c.red, palette);
        EXPECT_EQ(look.background, c.background);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.bold, c.bold);
    }
    // AlternateRowColor is pinned to a colour given in Windows integer form, and
    // InconsistentRowColor to an RGB triple.
    EXPECT_EQ(AlternateRowColor(), FromWindowsColor(16700346));
    EXPECT_EQ(InconsistentRowColor(), QColor(255, 168, 168));
}

}  // namespace
