// The application object: exceptions at the event loop, Turkish texts and numbers.

#include "ModalDriver.h"
#include "ScriptedResponder.h"

#include "TestDatabase.h"

#include "platform/UserError.h"
#include "platform/dataset/Abort.h"
#include "platform/dataset/Refusal.h"
#include "platform/ui/Application.h"
#include "platform/db/DbError.h"
#include "platform/ui/Msg.h"

#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Runs the handler from the event loop, then lets the loop go on to an event queued after it.
void runInEventLoop(const std::function<void()> &handler)
{
    QEventLoop loop;
    // Both timers have a zero interval and fire in the order they were queued, so the handler runs
    // first.
    QTimer::singleShot(0, handler);
    // The quit queued second only runs if the loop survived whatever the handler threw. If the
    // exception escaped the loop, loop.exec() would not return normally.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// Builds the box expected for an error: the given text, caption "Hata", a critical icon and an Ok
// button, with the engine's or library's words as details, in the field order of ui::MsgBox.
ui::MsgBox errorBox(const QString &text, const QString &detail = {})
{
    return {text, QStringLiteral("Hata"), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton, detail};
}

} // namespace

// One handler per exception type with the boxes it must raise. Abort raises none, a database error
// of a known kind shows the fixed lead sentence with the engine text as detail, and a thrown int
// falls back to a generic sentence.
TEST(Application, EventLoopSwallowsAbortAndShowsAnyOtherErrorInOneBox)
{
    // The same text is thrown and expected back as the box's detail, so the test shows it moves
    // from the face of the box to the details.
    const QString fkText = QStringLiteral(
        "violation of FOREIGN KEY constraint \"FK_T_STOK_HAREKET\" on table \"T_STOK_HAREKET\"");
    const struct Case {
        const char *name;
        std::function<void()> handler;
        std::vector<ui::MsgBox> boxes;
    } cases[] = {
        {"abort", [] { throw ds::Abort{}; }, {}},
        // A database failure shows one Turkish sentence; Firebird's text is only in the details.
        {"row in use", [&] { throw db::DbError(fkText, {335544466}); },
         {errorBox(QStringLiteral("Bu kayıt başka kayıtlarda kullanılıyor; silinemez ya da değiştirilemez."), fkText)}},
        {"other database error", [] { throw db::DbError(QStringLiteral("Dynamic SQL Error"), {335544569}); },
         {errorBox(ui::Application::leadSentence(db::DbError::Kind::Other), QStringLiteral("Dynamic SQL Error"))}},
        // One of the program's own, already written for the user.
        {"own database error", [] { throw db::DbError(QStringLiteral("Veritabanı dosyası açılamadı: /veri/a.fdb")); },
         {errorBox(QStringLiteral("Veritabanı dosyası açılamadı: /veri/a.fdb"))}},
        // A library's failure (a workbook, a template, a PDF): our sentence, the library's words
        // in the details; a refusal may carry the engine's words the same way.
        {"library error",
         [] { throw platform::UserError(QStringLiteral("\"a.xlsx\" dosyasına yazılamadı; diskte yer açıp yeniden deneyin."),
                                        QStringLiteral("Error writing to file (worksheet)")); },
         {errorBox(QStringLiteral("\"a.xlsx\" dosyasına yazılamadı; diskte yer açıp yeniden deneyin."),
                   QStringLiteral("Error writing to file (worksheet)"))}},
        {"refusal with the engine's words",
         [] { throw ds::Refusal(QStringLiteral("3. satır aktarılamadı."), {}, ds::Tone::Warning,
                                QStringLiteral("validation error for column BIRIM")); },
         {{QStringLiteral("3. satır aktarılamadı."), {}, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton,
           QStringLiteral("validation error for column BIRIM")}}},
        {"other exception", [] { throw std::runtime_error("Şablon okunamadı"); },
         {errorBox(QStringLiteral("Şablon okunamadı"))}},
        {"unknown exception", [] { throw 42; }, {errorBox(QStringLiteral("Beklenmeyen bir hata oluştu."))}},
    };
    // A fresh ScriptedResponder per case keeps each case's boxes apart, so a box from one case
    // cannot satisfy the next.
    for (const Case &c : cases) {
        ScriptedResponder msg;
        runInEventLoop(c.handler);
        EXPECT_EQ(msg.boxes(), c.boxes) << c.name;
    }
}

// The click handler throws on every click. The second click still arriving and counting shows the
// first throw left the button usable.
TEST(Application, ButtonWhoseHandlerFailedStillWorks)
{
    QPushButton button(QStringLiteral("Kaydet"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw db::DbError(QStringLiteral("lock conflict on no wait transaction"));
    });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    ScriptedResponder msg;
    QTest::mouseClick(&button, Qt::LeftButton);
    // The button is released after the failed click; a button left down would not take the next
    // click as a new one.
    EXPECT_FALSE(button.isDown());
    QTest::mouseClick(&button, Qt::LeftButton);

    EXPECT_EQ(clicks, 2);
    // Two clicks give two boxes of the same text, one per failure.
    EXPECT_EQ(msg.texts(), QStringList(2, QStringLiteral("lock conflict on no wait transaction")));  // no code, no lead
}

TEST(Application, NumbersAndStandardButtonsAreTurkish)
{
    // Numbers follow the Turkish default locale: '.' groups thousands and ',' separates decimals,
    // so 1234567.5 with two decimals is "1.234.567,50".
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), QStringLiteral("1.234.567,50"));

    struct Seen {
        QString caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };
    // Records caption, icon and button texts with '&' mnemonics removed and the buttons sorted, so
    // their order on the box does not matter. Pressing the given button closes the modal so ask
    // and info return. The ASSERT only leaves the lambda.
    const auto see = [](QWidget *modal, QMessageBox::StandardButton press, Seen &seen) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        seen.buttons.sort();
        QTest::mouseClick(box->button(press), Qt::LeftButton);
    };
    Seen question, notice;
    // The driver hands the first modal to the first function and the next to the one given to
    // then, matching the ask-then-info order below.
    ModalDriver driver([&](QWidget *modal) { see(modal, QMessageBox::No, question); });
    driver.then([&](QWidget *modal) { see(modal, QMessageBox::Ok, notice); });

    // ask returns false because the driver pressed No.
    EXPECT_FALSE(ui::Msg::ask(QStringLiteral("Fiş silinecek. Emin misiniz?")));
    ui::Msg::info(QStringLiteral("Kullanıcı hatalı"));

    EXPECT_EQ(question.caption, QStringLiteral("Soru"));
    EXPECT_EQ(question.icon, QMessageBox::Warning);
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    // The notice has no caption and no icon, unlike the question's "Soru" and warning icon.
    EXPECT_EQ(notice.caption, QString());
    EXPECT_EQ(notice.icon, QMessageBox::NoIcon);
    EXPECT_EQ(notice.buttons, QStringList{QStringLiteral("Tamam")});
}

// What the engine says comes in English: the user reads one Turkish sentence by the kind of the
// failure, the engine's words stay behind the box's details.
TEST(Application, DatabaseFailuresReachTheUserAsOneTurkishSentence)
{
    TestDatabase t;
    using Kind = db::DbError::Kind;
    // Each statement makes the engine fail in a way that maps to one DbError kind: a 200-character
    // unit for a shorter column, 1e20 into INTEGER, text into INTEGER, and an unknown column.
    const struct {
        const char *sql;
        QVariantMap values;
        Kind kind;
    } cases[] = {
        {"INSERT INTO P_STOK_BIRIM (BIRIM) VALUES (:B)", {{"B", QString(200, QLatin1Char('X'))}}, Kind::TooLong},
        {"SELECT CAST(:N AS INTEGER) FROM RDB$DATABASE", {{"N", 1e20}}, Kind::OutOfRange},
        {"SELECT CAST(:N AS INTEGER) FROM RDB$DATABASE", {{"N", QStringLiteral("on iki")}}, Kind::BadValue},
        {"SELECT NO_SUCH_COLUMN FROM RDB$DATABASE", {}, Kind::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        ScriptedResponder msg;
        // scalar throws out of a handler run by the event loop, which is where the application
        // turns it into a box.
        runInEventLoop([&] { t.scalar(QString::fromLatin1(c.sql), c.values); });
        // Exactly one box per failure. Its text must be the kind's lead sentence, with the
        // engine's words only in the non-empty detail.
        ASSERT_EQ(msg.boxes().size(), 1u);
        const ui::MsgBox &box = msg.boxes().front();
        EXPECT_EQ(box.text, ui::Application::leadSentence(c.kind));
        EXPECT_FALSE(box.detail.isEmpty());
        // Nothing of the engine's English on the face of the box.
        for (const char *word : {"error", "SQL", "string", "overflow", "conversion", "Dynamic", "column"})
            EXPECT_FALSE(box.text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
    }
}
