#pragma once

#include <QKeyCombination>
#include <QObject>

#include <functional>
#include <vector>

class QAbstractButton;
class QEvent;
class QWidget;

namespace ui {

// Window-level function keys: a key pressed anywhere in the window first runs its binding, then
// goes on to the focused control as usual. The application object (ui::Application) feeds every
// key press through preview() exactly once, before the control and before any propagation to
// parent widgets, so a binding fires once per press (auto-repeat presses included).
class KeyPreview : public QObject {
    Q_OBJECT
public:
    // The window's key preview, made on first use; it is a child of the window and goes with it.
    static KeyPreview *install(QWidget *window);

    // The key clicks the button when the button is enabled and shown on the window.
    void add(QKeyCombination key, QAbstractButton *button);
    // Binding a key again replaces its earlier binding.
    void add(QKeyCombination key, std::function<void()> action);

    // Runs the binding of a key press aimed at a widget of a window that has a key preview.
    static void preview(QObject *receiver, QEvent *event);

private:
    explicit KeyPreview(QWidget *window);

    struct Binding {
        QKeyCombination key;
        std::function<void()> action;
    };
    std::vector<Binding> m_bindings;
};

} // namespace ui
