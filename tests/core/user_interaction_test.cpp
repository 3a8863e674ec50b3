/*
 * Checks the captions ShowAlert and AskYesNo use by default and that a caption passed in replaces
 * them. The scripted interaction records each message and question and answers from its list in
 * order.
 */
#include <gtest/gtest.h>

#include "base/encoding.h"
#include "run/user_interaction.h"
#include "scripted_interaction.h"

using namespace kel;
using namespace kel::literals;

TEST(ShowAlert, DefaultCaptionsByKind) {
    test::ScriptedInteraction ui;
    ShowAlert(ui, "a", AlertKind::Warning);
    ShowAlert(ui, "b", AlertKind::Error);
    ShowAlert(ui, "c", AlertKind::Information);
    // Plain alerts get an empty caption.
    ShowAlert(ui, "d", AlertKind::Plain);
    ShowAlert(ui, "e", AlertKind::Information, "Aviso");
    ASSERT_EQ(ui.messages.size(), 5u);
    EXPECT_EQ(ui.messages[0].caption, "Atenção"_w);
    EXPECT_EQ(ui.messages[1].caption, "Erro");
    EXPECT_EQ(ui.messages[2].caption, "Informação"_w);
    EXPECT_EQ(ui.messages[3].caption, "");
    EXPECT_EQ(ui.messages[4].caption, "Aviso");
}

TEST(AskYesNo, DefaultCaptionAndAnswers) {
    test::ScriptedInteraction ui;
    // Answers are used in order: the first question gets true, the second false.
    ui.answers = {true, false};
    EXPECT_TRUE(AskYesNo(ui, "Continuar?"));
    EXPECT_FALSE(AskYesNo(ui, "De novo?", "Atenção"_w));
    EXPECT_EQ(ui.questions[0].caption, "Confirma");
    EXPECT_EQ(ui.questions[1].caption, "Atenção"_w);
}
