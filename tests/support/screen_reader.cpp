#include "tests/support/screen_reader.h"

#include "components/general/accessibility.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

// Qt's platform accessibility, the switch the bus's bridge turns when a screen reader starts.
// QAccessible::setActive only tells observers; QAccessible::isActive asks this object, which the
// offscreen platform has in its plain form. Qt ships no public header for it: these declare just
// the two members used, as Qt's private headers do (Qt_6_PRIVATE_API symbols of QtGui).
class QPlatformAccessibility
{
public:
    void setActive(bool active);
};
class QPlatformIntegration
{
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate
{
public:
    static QPlatformIntegration *platform_integration;
};

namespace {

ScreenReader *listening = nullptr;

// The object path the bridge gives an interface: none for an invalid one.
bool pathFor(QAccessibleInterface *iface, QSet<QAccessible::Id> &known)
{
    if (!iface || !iface->isValid())
        return false;
    if (iface->role() != QAccessible::Application)
        known.insert(QAccessible::uniqueId(iface));
    return true;
}

QString described(QAccessibleInterface *iface)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*iface).name(), nullptr, nullptr, &status);
    QString text = QString::fromLatin1(status == 0 && name ? name : typeid(*iface).name());
    std::free(name);
    if (QObject *o = iface->object())
        text += u' ' + QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName();
    return text;
}

} // namespace

void ScreenReader::activate(bool active)
{
    // The offscreen platform answers with Qt's base implementation, which needs no instance.
    if (QGuiApplicationPrivate::platform_integration)
        QGuiApplicationPrivate::platform_integration->accessibility()->setActive(active);
}

ScreenReader::ScreenReader()
{
    // Behind the layer's own handler, as the bridge is: it hears what the layer passes on, renumbered.
    Accessibility::install();
    activate();
    listening = this;
    Accessibility::setBridgeForTesting(&ScreenReader::onEvent);
}

ScreenReader::~ScreenReader()
{
    Accessibility::setBridgeForTesting(nullptr);
    listening = nullptr;
    activate(false);
}

void ScreenReader::onEvent(QAccessibleEvent *event)
{
    ScreenReader *reader = listening;
    if (!reader)
        return;
    ++reader->m_events;
    ++reader->m_heard[event->type()];
    if (QObject *o = event->object();
        reader->m_counting && o && event->type() != QAccessible::ObjectDestroyed) {
        Heard heard {o,
                     QString::fromLatin1(o->metaObject()->className()) + u'#' + o->objectName() + u' '
                         + QString::number(int(event->type()), 16),
                     event->type(),
                     {},
                     {}};
        if (event->type() == QAccessible::TextInserted)
            heard.inserted = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        else if (event->type() == QAccessible::TextRemoved)
            heard.removed = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        else if (event->type() == QAccessible::TextUpdated) {
            heard.inserted = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
            heard.removed = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
        }
        reader->m_named.append(heard);
    }
    reader->answer(event);
}

// What the bus's bridge does with each event as Qt sends it.
void ScreenReader::answer(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::ObjectCreated:
        if (QAccessibleInterface *iface = event->accessibleInterface())
            if (QAccessibleInterface *parent = iface->parent()) {
                pathFor(iface, m_known);
                (void)parent->childCount();
                pathFor(parent, m_known);
            }
        break;
    case QAccessible::ObjectDestroyed:
        if (QAccessibleInterface *iface = event->accessibleInterface(); iface && iface->isValid())
            if (QAccessibleInterface *parent = iface->parent()) {
                pathFor(iface, m_known);
                pathFor(parent, m_known);
            }
        break;
    case QAccessible::ObjectReorder:
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            pathFor(iface, m_known);
            for (int i = 0; i < iface->childCount(); ++i)
                pathFor(iface->child(i), m_known);
        }
        break;
    case QAccessible::Focus:
        if (QAccessibleInterface *iface = event->accessibleInterface(); pathFor(iface, m_known))
            m_lastFocus = iface->text(QAccessible::Name);
        break;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::TextSelectionChanged:
        pathFor(event->accessibleInterface(), m_known);
        break;
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
        if (QAccessibleInterface *iface = event->accessibleInterface(); iface && iface->textInterface()) {
            pathFor(iface, m_known);
            if (event->type() == QAccessible::TextCaretMoved)
                (void)iface->textInterface()->cursorPosition();
        }
        break;
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::Selection:
    case QAccessible::StateChanged:
    case QAccessible::ValueChanged:
        if (QAccessibleInterface *iface = event->accessibleInterface()) {
            pathFor(iface, m_known);
            (void)iface->state();
            (void)iface->role();
            (void)iface->text(QAccessible::Name);
        }
        break;
    default:
        break;
    }
}

// What a screen reader asks of an object it knows: its role, texts, states and extent, its parent
// and its place there, its children, its relations and its actions.
void ScreenReader::ask(QAccessibleInterface *iface)
{
    (void)iface->role();
    (void)iface->text(QAccessible::Name);
    (void)iface->text(QAccessible::Description);
    (void)iface->state();
    (void)iface->rect();
    if (QAccessibleInterface *parent = iface->parent()) {
        pathFor(parent, m_known);
        (void)parent->role();
        (void)parent->indexOfChild(iface);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        pathFor(iface->child(i), m_known);
    for (const auto &[related, relation] : iface->relations())
        pathFor(related, m_known);
    if (QAccessibleActionInterface *actions = iface->actionInterface())
        (void)actions->actionNames();
}

void ScreenReader::walk(QAccessibleInterface *iface, int depth)
{
    if (!pathFor(iface, m_known) || depth > 60)
        return;
    ask(iface);
    if (iface->state().invisible)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), depth + 1);
}

int ScreenReader::read(QWidget *root)
{
    const qsizetype before = m_known.size();
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return int(m_known.size() - before);
}

int ScreenReader::revisit()
{
    int asked = 0;
    const QSet<QAccessible::Id> ids = m_known;
    for (const QAccessible::Id id : ids) {
        QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
        if (!iface) {
            m_known.remove(id);
            continue;
        }
        // The bridge answers nothing for an invalid interface.
        if (!iface->isValid())
            continue;
        ask(iface);
        ++asked;
    }
    return asked;
}

void ScreenReader::keepReading(QWidget *root)
{
    m_timer.disconnect();
    QObject::connect(&m_timer, &QTimer::timeout, [this, root = QPointer<QWidget>(root), turn = 0]() mutable {
        revisit();
        // The whole window now and then, as a reader browses it.
        if (root && turn++ % 8 == 0)
            read(root);
    });
    // A few milliseconds apart, so that the pages' animations still run their course.
    m_timer.start(5);
}

void ScreenReader::stopReading()
{
    m_timer.stop();
}

void ScreenReader::startCounting()
{
    m_heard.clear();
    m_named.clear();
    m_counting = true;
}

int ScreenReader::heardTotal() const
{
    int total = 0;
    for (const int n : m_heard)
        total += n;
    return total;
}

QStringList ScreenReader::heardGone() const
{
    QStringList out;
    for (const Heard &heard : m_named)
        if (!heard.object)
            out << heard.description;
    return out;
}

QStringList ScreenReader::stale() const
{
    QStringList out;
    for (const QAccessible::Id id : m_known)
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id); iface && !iface->isValid())
            out << described(iface);
    return out;
}
