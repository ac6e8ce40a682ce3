// Window-level function keys: the button is clicked and the key still reaches the focused control.

#include "QtPrinters.h"

#include "platform/ui/KeyPreview.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window with a focused line edit and a button whose clicks are counted.
struct Form {
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    QPushButton *button = new QPushButton(QStringLiteral("Sil"), &window);
    int clicks = 0;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }

    // Shows the window with the focus in the edit, so keys take the way real ones do.
    bool open()
    {
        window.show();
        window.activateWindow();
        edit->setFocus();
        return QTest::qWaitForWindowActive(&window) && edit->hasFocus();
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
};

} // namespace

TEST(KeyPreview, ClicksTheButtonOncePerPressWhenItCanBeClicked)
{
    const struct Case {
        const char *name;
        QKeyCombination bound;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool enabled, visible;
        int clicks;
    } cases[] = {
        // F2 is ignored by the edit and travels up to the window: still one click per press.
        {"function key", Qt::Key_F2, Qt::Key_F2, Qt::NoModifier, true, true, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::Key_Enter, Qt::KeypadModifier, true, true, 1},
        {"with modifier", Qt::CTRL | Qt::Key_S, Qt::Key_S, Qt::ControlModifier, true, true, 1},
        {"other modifier", Qt::Key_F2, Qt::Key_F2, Qt::ShiftModifier, true, true, 0},
        {"other key", Qt::Key_F2, Qt::Key_F5, Qt::NoModifier, true, true, 0},
        {"disabled button", Qt::Key_F2, Qt::Key_F2, Qt::NoModifier, false, true, 0},
        {"hidden button", Qt::Key_F2, Qt::Key_F2, Qt::NoModifier, true, false, 0},
    };
    for (const Case &c : cases) {
        Form f;
        ui::KeyPreview::install(&f.window)->add(c.bound, f.button);
        f.button->setEnabled(c.enabled);
        f.button->setVisible(c.visible);
        ASSERT_TRUE(f.open()) << c.name;

        f.press(c.key, c.modifiers);
        f.press(c.key, c.modifiers);
        EXPECT_EQ(f.clicks, 2 * c.clicks) << c.name;
    }
}

TEST(KeyPreview, KeyGoesOnToTheFocusedControlAfterTheButton)
{
    Form f;
    QString textWhenClicked;
    QObject::connect(f.button, &QPushButton::clicked, [&] { textWhenClicked = f.edit->text(); });
    ui::KeyPreview::install(&f.window)->add(Qt::Key_Delete, f.button);
    f.edit->setText(QStringLiteral("ABC"));
    ASSERT_TRUE(f.open());
    f.edit->setCursorPosition(0);

    f.press(Qt::Key_Delete);

    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(textWhenClicked, QStringLiteral("ABC"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("BC"));
}
