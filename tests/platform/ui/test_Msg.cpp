// Message boxes as the program asks for them, and the scripted responder the window tests rely on.

#include "ScriptedResponder.h"

#include "platform/dataset/Abort.h"
#include "platform/ui/Msg.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

using ui::Msg;
using ui::MsgBox;

// Each case makes one Msg call and expects exactly one recorded box with that text, caption, icon,
// buttons and default button: info and stop give no caption and no icon, error gives "Hata" with
// Critical, and show passes its caption and icon through even when they disagree, as "Soru" with
// Critical does.
TEST(Msg, NoticesAndOtherBoxesKeepTheirCaptionsIconsAndButtons)
{
    const struct Case {
        std::function<void()> call;
        MsgBox box;
    } cases[] = {
        {[] { Msg::info("Kullanıcı hatalı"); }, {"Kullanıcı hatalı", "", QMessageBox::NoIcon, QMessageBox::Ok}},
        {[] { EXPECT_THROW(Msg::stop("Miktar sıfır olamaz"), ds::Abort); },
         {"Miktar sıfır olamaz", "", QMessageBox::NoIcon, QMessageBox::Ok}},
        {[] { Msg::error("lock conflict"); }, {"lock conflict", "Hata", QMessageBox::Critical, QMessageBox::Ok}},
        {[] { Msg::show("Stok kodu boş", "UYARI", QMessageBox::Warning); },
         {"Stok kodu boş", "UYARI", QMessageBox::Warning, QMessageBox::Ok}},
        {[] { Msg::show("Database kurulamadı", "Soru", QMessageBox::Critical); },
         {"Database kurulamadı", "Soru", QMessageBox::Critical, QMessageBox::Ok}},
        {[] { Msg::show("Kaydedilsin mi?", "", QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel); },
         {"Kaydedilsin mi?", "", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
          QMessageBox::Cancel}},
    };
    for (const Case &c : cases) {
        ScriptedResponder msg;
        // Only the question case, whose buttons go beyond Ok, gets a scripted answer, because the
        // responder fails the test on an answer that no box asked for.
        if (c.box.buttons != QMessageBox::Ok)
            msg.answer(QMessageBox::Cancel);
        // Msg::stop shows its box and then throws ds::Abort; the EXPECT_THROW inside that lambda
        // catches it, so the loop goes on to the next case.
        c.call();
        EXPECT_EQ(msg.boxes(), std::vector{c.box});
    }
}

TEST(Msg, QuestionsAreSoruWithYesAndNoAndNoEndsAConfirmation)
{
    const MsgBox question{"Fiş silinecek. Emin misiniz?", "Soru", QMessageBox::Warning,
                          QMessageBox::Yes | QMessageBox::No};
    // Msg::confirm asks the same question as Msg::ask but makes No the default button, so the
    // expected box differs only there.
    MsgBox beforeLoss = question;
    beforeLoss.defaultButton = QMessageBox::No;
    ScriptedResponder msg;
    // Answers are used up in call order: Yes and No go to the two ask calls, then Yes and No to
    // the two confirm calls.
    msg.answer(QMessageBox::Yes).answer(QMessageBox::No).answer(QMessageBox::Yes).answer(QMessageBox::No);

    EXPECT_TRUE(Msg::ask(question.text));
    EXPECT_FALSE(Msg::ask(question.text));
    EXPECT_NO_THROW(Msg::confirm(question.text));
    // Answering No to a confirmation throws ds::Abort rather than returning a value.
    EXPECT_THROW(Msg::confirm(question.text), ds::Abort);
    EXPECT_EQ(msg.boxes(), (std::vector{question, question, beforeLoss, beforeLoss}));
}

// Three misuses each fail the test without a crash: a question with nothing scripted, a scripted
// answer that is not among the box's buttons, and a scripted answer left unused.
TEST(ScriptedResponder, FailsTheTestOnQuestionsNobodyScripted)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder msg;
            EXPECT_FALSE(Msg::ask("Satış iptal edilsin mi?"));  // refused, so the operation stops
        },
        "unexpected question");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder msg;
            msg.answer(QMessageBox::Ok);
            EXPECT_FALSE(Msg::ask("Satış iptal edilsin mi?"));
        },
        "not offered");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder msg;
            msg.answer(QMessageBox::Yes);
            Msg::info("Kaydedildi");  // a notice takes no scripted answer
        },
        "never asked for");
}
