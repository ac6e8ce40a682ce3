#include "platform/ui/Application.h"

#include "platform/UserError.h"
#include "platform/dataset/Abort.h"
#include "platform/dataset/Problems.h"
#include "platform/dataset/Refusal.h"
#include "platform/db/DbError.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Msg.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ui {

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // qtbase_tr holds the standard button texts ("Evet", "Hayır", "Tamam") and the line edit menus.
    if (m_qtTranslator.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);
    // What the layers below hand on (a damaged template at start) shows in the one error box.
    ds::setProblemReporter(&Application::reportError);
}

Application::~Application()
{
    if (m_signalFd >= 0)
        ::close(m_signalFd);
    ds::setProblemReporter({});
}

namespace {

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

void Application::holdTerminationSignals()
{
    const sigset_t set = terminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void Application::onTerminationSignal(std::function<void()> handler)
{
    m_onTerminate = std::move(handler);
    if (m_signalNotifier)
        return;
    // Read through a descriptor on the event loop instead of a handler: nothing runs inside a
    // signal, and no thread of the database client can take the signal first.
    const sigset_t set = terminationSignals();
    const int fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0)
        return;  // no way to hear them; the signals keep their default effect
    holdTerminationSignals();
    m_signalFd = fd;
    m_signalNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &Application::readTerminationSignal);
}

void Application::readTerminationSignal()
{
    signalfd_siginfo info;
    bool got = false;
    while (::read(m_signalFd, &info, sizeof info) == ssize_t(sizeof info))
        got = true;
    if (got && m_onTerminate)
        guarded(m_onTerminate);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // A box cannot be shown from another thread; let such an exception take its usual course.
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    try {
        if (event->type() == QEvent::KeyPress) {
            const QPointer<QObject> alive(receiver);
            guarded([&] { KeyPreview::preview(receiver, event); });
            if (!alive)  // the previewed key closed and freed its window
                return true;
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Handlers catch at their own edge; reaching here means one was wired without its guard.
        qWarning("An exception reached Qt's event delivery (event type %d)", int(event->type()));
        reportError(std::current_exception());
        return true;
    }
}

bool Application::guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        reportError(std::current_exception());
        return false;
    }
}

QString Application::leadSentence(db::DbError::Kind kind)
{
    using Kind = db::DbError::Kind;
    switch (kind) {
    case Kind::Duplicate:
        return QStringLiteral("Bu kayıt zaten var; aynı değer ikinci kez yazılamaz.");
    case Kind::InUse:
        return QStringLiteral("Bu kayıt başka kayıtlarda kullanılıyor; silinemez ya da değiştirilemez.");
    case Kind::Locked:
        return QStringLiteral("Bu kaydı şu anda başka bir kasa ya da pencere değiştiriyor. Biraz sonra yeniden deneyin.");
    case Kind::ConnectionLost:
        return QStringLiteral("Veritabanı bağlantısı koptu. Programı kapatıp yeniden açın.");
    case Kind::TooLong:
        return QStringLiteral("Yazılan metin alanına sığmayacak kadar uzun; kısaltıp yeniden deneyin.");
    case Kind::OutOfRange:
        return QStringLiteral("Sayı izin verilen sınırın dışında; daha küçük bir değer girin.");
    case Kind::BadValue:
        return QStringLiteral("Girilen değer bu alana uygun değil; düzeltip yeniden deneyin.");
    case Kind::NotNull:
        return QStringLiteral("Zorunlu bir alan boş bırakıldı; doldurup yeniden deneyin.");
    case Kind::Unavailable:
        return QStringLiteral("Veritabanına ulaşılamıyor. Veritabanı yolunu ve bağlantıyı denetleyin.");
    case Kind::Other:
        break;
    }
    return QStringLiteral("Veritabanı işlemi yapılamadı; işlem durduruldu. Sorun sürerse ayrıntıları destek ile paylaşın.");
}

namespace {

QMessageBox::Icon iconFor(ds::Tone tone)
{
    switch (tone) {
    case ds::Tone::Information:
        return QMessageBox::Information;
    case ds::Tone::Warning:
        return QMessageBox::Warning;
    case ds::Tone::Critical:
        return QMessageBox::Critical;
    case ds::Tone::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void Application::reportError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ds::Refusal &r) {
        Msg::show(r.text, r.caption, iconFor(r.tone), QMessageBox::Ok, QMessageBox::NoButton, r.detail);
    } catch (const ds::Abort &) {
    } catch (const db::DbError &e) {
        // An error of our own (no engine code) is already written for the user.
        if (e.gdsCodes().empty())
            Msg::error(e.message());
        else
            Msg::error(leadSentence(e.kind()), e.message());
    } catch (const platform::UserError &e) {
        Msg::error(e.message(), e.detail());
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()));
    } catch (...) {
        Msg::error(QStringLiteral("Beklenmeyen bir hata oluştu."));
    }
}

} // namespace ui
