// The window base: handlers tied to buttons and keys run inside one guard, and closing the
// window cancels and closes the datasets it names.

#include "DataUiFixture.h"

#include "platform/db/DbError.h"
#include "platform/dataset/Refusal.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace {

// TestWindow is a small window with one edit and two buttons. The handler behind the run button
// can be swapped, and two counters show whether Return reached the window's binding or the edit's
// own signal.
class TestWindow : public ui::Window {
public:
    QLineEdit *edit = new QLineEdit(this);
    QPushButton *run = new QPushButton(QStringLiteral("Çalıştır"), this);
    QPushButton *quit = new QPushButton(QStringLiteral("Çıkış"), this);
    // Starts as a no-op, and each guard case replaces it. The wired lambda calls `action` through
    // `this`, so the run button and F5 always run whatever it holds at the moment of the press.
    std::function<void()> action = [] {};
    // `enters` counts the window's Return binding on the edit. `edited` counts
    // QLineEdit::returnPressed, so a nonzero `edited` would mean the key went past the window's
    // handler.
    int enters = 0;
    int edited = 0;

    explicit TestWindow(ds::DataSet *editing = nullptr, ds::DataSet *reading = nullptr, const QString &question = {})
    {
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : std::initializer_list<QWidget *>{edit, run, quit})
            layout->addWidget(w);
        // F5 belongs to the run button, but the guard test presses it inside the edit. The quit
        // button gets `closes`, and the closing test expects it to ask the same question as
        // Escape.
        wire({{run, [this] { action(); }, Qt::Key_F5}, {quit, closes}});
        onKey({edit}, Qt::Key_Return, [this] { ++enters; });
        // Connected after onKey. The key test expects this never to fire, because the window's
        // binding takes the key first.
        connect(edit, &QLineEdit::returnPressed, this, [this] { ++edited; });
        if (editing)
            cancelOnClose(editing, question);
        if (reading)
            closeOnClose(reading);
    }

    bool openFocused()
    {
        show();
        activateWindow();
        edit->setFocus();
        // Returns false when the window never becomes active or the edit lost focus, so key tests
        // stop instead of reading counters from unfocused presses.
        return QTest::qWaitForWindowActive(this) && edit->hasFocus();
    }
};

class WindowTest : public DataUiTest {};

TEST_F(WindowTest, HandlersRunInsideOneGuard)
{
    // Each case pairs a thrown exception with the box the guard is expected to show; Abort expects
    // no box at all.
    struct Case {
        const char *what;
        std::function<void()> action;
        ui::MsgBox box;  // empty text: no box
    } cases[] = {
        {"abort", [] { throw ds::Abort{}; }, {}},
        {"refusal", [] { throw ds::Refusal(QStringLiteral("Silinemez!"), QStringLiteral("UYARI")); },
         {QStringLiteral("Silinemez!"), QStringLiteral("UYARI"), QMessageBox::NoIcon, QMessageBox::Ok}},
        {"database", [] { throw db::DbError(QStringLiteral("lock conflict")); },
         {QStringLiteral("lock conflict"), QStringLiteral("Hata"), QMessageBox::Critical, QMessageBox::Ok}},
        {"other", [] { throw std::runtime_error("bozuk"); },
         {QStringLiteral("bozuk"), QStringLiteral("Hata"), QMessageBox::Critical, QMessageBox::Ok}},
    };
    TestWindow w;
    ASSERT_TRUE(w.openFocused());
    // One window serves every case, so the recorded boxes are cleared at the end of each pass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w.action = c.action;
        // By the button, then by its key pressed in another control.
        QTest::mouseClick(w.run, Qt::LeftButton);
        QTest::keyClick(w.edit, Qt::Key_F5);
        // No exception may close the window.
        EXPECT_TRUE(w.isVisible());
        if (c.box.text.isEmpty())
            EXPECT_TRUE(boxes.boxes().empty());
        else
            EXPECT_EQ(boxes.boxes(), (std::vector<ui::MsgBox>{c.box, c.box}));
        boxes.clear();
    }
}

TEST_F(WindowTest, AControlsKeyRunsItsHandlerAndGoesNoFurther)
{
    TestWindow w;
    ASSERT_TRUE(w.openFocused());
    QTest::keyClick(w.edit, Qt::Key_Return);
    // KeypadModifier makes this the keypad Enter, which the binding must count like Return.
    QTest::keyClick(w.edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.enters, 2);
    // Zero means the edit's returnPressed never fired.
    EXPECT_EQ(w.edited, 0);
    QTest::keyClick(w.run, Qt::Key_Return);  // not bound on the button
    EXPECT_EQ(w.enters, 2);
}

TEST_F(WindowTest, ClosingCancelsAfterTheQuestionAndClosesTheDataSets)
{
    addStock(1, QStringLiteral("ÇAY"));
    auto stok = table(QStringLiteral("T_STOK"));
    auto list = query(QStringLiteral("SELECT STOK_ID FROM T_STOK"));
    const QString question = QStringLiteral("Vazgeçilsin mi?");

    // Each pass reopens both datasets and builds a new window, because the previous pass cancelled
    // `stok` and closed `list`.
    for (const bool withQuestion : {true, false}) {
        SCOPED_TRACE(withQuestion);
        stok->open();
        list->open();
        stok->edit();
        // Leaves `stok` in Edit with an unsaved change that closing must cancel.
        stok->fieldByName(QStringLiteral("STOK_ADI"))->setAsString(QStringLiteral("SU"));
        TestWindow w(stok.get(), list.get(), withQuestion ? question : QString());
        ASSERT_TRUE(w.openFocused());
        if (withQuestion) {
            // The first answer is No: the window stays, the edit survives and the query stays
            // open.
            boxes.answer(QMessageBox::No);
            QTest::mouseClick(w.quit, Qt::LeftButton);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(stok->state(), ds::DataSet::Edit);
            EXPECT_TRUE(list->isActive());
            // Yes is scripted before Escape, so the second time it is asked the window closes.
            boxes.answer(QMessageBox::Yes);
        }
        QTest::keyClick(w.edit, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(stok->state(), ds::DataSet::Browse);
        // Cancelling restores the stored name.
        EXPECT_EQ(stok->fieldByName(QStringLiteral("STOK_ADI"))->asString(), QStringLiteral("ÇAY"));
        EXPECT_FALSE(list->isActive());
        // With a question it is asked twice, refused then accepted; without one, no box appears.
        EXPECT_EQ(boxes.texts(), (withQuestion ? QStringList{question, question} : QStringList{}));
        boxes.clear();
    }
}

} // namespace
