#include "platform/gui/InputContext.h"
#include "platform/core/Environment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QtPlugin>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatforminputcontextfactory_p.h>
#include <qpa/qplatforminputcontextplugin_p.h>

namespace vyn::input_context {

// The context the toolkit is given: the daemon's, while there is one, else none of its own.
class TInputContext : public QPlatformInputContext {
public:
    explicit TInputContext(bool ibus) : ibus_(ibus)
    {
        current_ = this;
        if (ibus_) TakeUpDaemon();
    }
    ~TInputContext() override
    {
        if (current_ == this) current_ = nullptr;
    }

    static TInputContext* Current() { return current_; }
    bool ThroughDaemon() const { return daemon_ != nullptr; }

    // The daemon's context, when the daemon answers: the toolkit connects to it as it would
    // have as it started. A connection of the same name left from an earlier try would be
    // taken again, ended as it is: it goes first.
    void TakeUpDaemon()
    {
        if (!ibus_ || daemon_) return;
        QDBusConnection::disconnectFromBus(QStringLiteral("QIBusProxy"));
        daemon_.reset(QPlatformInputContextFactory::create(QStringLiteral("ibus")));
        if (daemon_ && focus_) daemon_->setFocusObject(focus_);
    }

    bool isValid() const override { return true; }
    bool hasCapability(Capability capability) const override
    {
        return daemon_ ? daemon_->hasCapability(capability) : QPlatformInputContext::hasCapability(capability);
    }
    void reset() override
    {
        if (daemon_) daemon_->reset();
    }
    void commit() override
    {
        if (daemon_) daemon_->commit();
    }
    void update(Qt::InputMethodQueries queries) override
    {
        if (daemon_) daemon_->update(queries);
    }
    void invokeAction(QInputMethod::Action action, int cursorPosition) override
    {
        if (daemon_) daemon_->invokeAction(action, cursorPosition);
    }
    // Without the daemon every key goes on as it came, to be composed by the program.
    // A key that moves on (Tab, Return) ends the daemon's sequence under way as the desktop's
    // fields end it: the accent shown stays typed, and the key acts. The daemon would type the
    // accent and keep the key.
    bool filterEvent(const QEvent* event) override
    {
        if (!daemon_) return false;
        if (event->type() == QEvent::KeyPress && !shown_.isEmpty() && MovesOn(static_cast<const QKeyEvent*>(event))) {
            const QString accent = std::exchange(shown_, QString());
            daemon_->reset();
            if (QObject* focus = QGuiApplication::focusObject()) {
                QInputMethodEvent typed;
                typed.setCommitString(accent);
                QCoreApplication::sendEvent(focus, &typed);
            }
            return false;
        }
        return daemon_->filterEvent(event);
    }
    void DaemonShows(const QString& shown) { shown_ = daemon_ ? shown : QString(); }
    QRectF keyboardRect() const override { return daemon_ ? daemon_->keyboardRect() : QRectF(); }
    bool isAnimating() const override { return daemon_ && daemon_->isAnimating(); }
    void showInputPanel() override
    {
        if (daemon_) daemon_->showInputPanel();
    }
    void hideInputPanel() override
    {
        if (daemon_) daemon_->hideInputPanel();
    }
    bool isInputPanelVisible() const override { return daemon_ && daemon_->isInputPanelVisible(); }
    QLocale locale() const override { return daemon_ ? daemon_->locale() : QPlatformInputContext::locale(); }
    Qt::LayoutDirection inputDirection() const override
    {
        return daemon_ ? daemon_->inputDirection() : QPlatformInputContext::inputDirection();
    }
    void setFocusObject(QObject* object) override
    {
        focus_ = object;
        if (daemon_) daemon_->setFocusObject(object);
    }

private:
    static bool MovesOn(const QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return false;
        }
    }

    static inline TInputContext* current_ = nullptr;
    const bool ibus_;
    std::unique_ptr<QPlatformInputContext> daemon_;
    QPointer<QObject> focus_;
    QString shown_;  // what the daemon shows as being composed
};

class VynInputContextPlugin : public QPlatformInputContextPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "InputContext.json")
public:
    QPlatformInputContext* create(const QString& key, const QStringList&) override
    {
        return key == QLatin1String("vyn") ? new TInputContext(ibus) : nullptr;
    }
    static inline bool ibus = false;
};

}  // namespace vyn::input_context

// The plugin is the program's own, and found among the toolkit's built-in ones.
extern const QStaticPlugin qt_static_plugin_VynInputContextPlugin();

namespace vyn::InputContext {

namespace {
std::optional<std::string> gAsked;  // QT_IM_MODULE as it was, when it was set
}

void Prepare(bool ibus)
{
    static bool registered = false;
    if (!registered) qRegisterStaticPluginFunction(qt_static_plugin_VynInputContextPlugin());
    registered = true;
    input_context::VynInputContextPlugin::ibus = ibus;
    if (const char* asked = std::getenv("QT_IM_MODULE")) gAsked = asked;
    SetEnvironment("QT_IM_MODULE", "vyn");
}

void Started()
{
    if (gAsked) SetEnvironment("QT_IM_MODULE", *gAsked);
    else SetEnvironment("QT_IM_MODULE", nullptr);
}

void DaemonAnswers()
{
    if (input_context::TInputContext* context = input_context::TInputContext::Current()) context->TakeUpDaemon();
}

void DaemonShows(const QString& shown)
{
    if (input_context::TInputContext* context = input_context::TInputContext::Current()) context->DaemonShows(shown);
}

bool ThroughDaemon()
{
    const input_context::TInputContext* context = input_context::TInputContext::Current();
    return context && context->ThroughDaemon();
}

}  // namespace vyn::InputContext

#include "InputContext.moc"
