#pragma once

#include <QDialog>
#include <QKeyCombination>
#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;

namespace ds {
class DataSet;
class DataSource;
} // namespace ds

namespace ui {

class FieldBound;

// The base of the program's dialogs. A window states its wiring as tables:
//
//     wire({{ui->bKaydet, call(&TF_Stok::bKaydetClick), Qt::Key_F5},
//           {ui->bCikis, closes}});
//     onKey({ui->eArama}, Qt::Key_Return, call(&TL_Stok::Aktar));
//     cancelOnClose(dataModule().stock().Q_Stok(), QStringLiteral("... Devam edilsin mi?"));
//
// Every handler wired here runs inside guarded(): ds::Abort ends it silently, a ds::Refusal
// after its box, any other error in the application's error box; no exception reaches Qt's
// event delivery. However the window closes (a closing button, Escape, the close box, accept()),
// the datasets it names are first cancelled (asking when a question is given: No keeps the window
// open) and then closed.
class Window : public QDialog {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    // Runs an action the way every wired handler runs. True when it ran to its end.
    static bool guarded(const std::function<void()> &action);

protected:
    using Handler = std::function<void()>;
    // A handler that closes the window (reject()).
    static constexpr std::nullptr_t closes = nullptr;

    struct Action {
        QAbstractButton *button;
        Handler handler;        // closes: the button closes the window
        QKeyCombination key{};  // pressed anywhere in the window, it clicks the button
    };
    void wire(std::initializer_list<Action> actions);

    // The key, pressed in one of the controls, runs the handler and goes no further. Return
    // stands for the keypad's Enter as well.
    void onKey(std::initializer_list<QWidget *> controls, QKeyCombination key, Handler handler);

    // A member function of the window as a handler.
    template <class W>
    Handler call(void (W::*handler)())
    {
        return [w = static_cast<W *>(this), handler] { (w->*handler)(); };
    }
    // Wraps a handler for a connect() of the window's own: it then runs guarded.
    static auto guard(Handler handler)
    {
        return [h = std::move(handler)] { guarded(h); };
    }

    // Binds each editor to its field of the source.
    struct Binding {
        FieldBound *editor;
        const char *field;
    };
    static void bindFields(ds::DataSource *source, std::initializer_list<Binding> bindings);

    // A dataset left editing when the window closes is cancelled; with a question, only after Yes.
    void cancelOnClose(ds::DataSet *dataSet, const QString &question = {});
    // A dataset closed when the window closes.
    void closeOnClose(ds::DataSet *dataSet);

    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KeyBinding {
        QWidget *control;
        QKeyCombination key;
        Handler handler;
    };
    struct Cancel {
        ds::DataSet *dataSet;
        QString question;
    };
    std::vector<KeyBinding> m_keys;
    std::vector<Cancel> m_cancels;
    std::vector<ds::DataSet *> m_closes;
};

// Opens a window of type W over `owner`, modally, with `caption` when one is given, and frees it
// when it closes: how one window opens another.
template <class W>
void showModal(QWidget *owner, const QString &caption = {})
{
    W window(owner);
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.exec();
}

} // namespace ui
