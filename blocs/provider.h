#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <typeindex>
#include <vector>

// The state holders a widget provides to everything inside it, each created at its first
// look-up. Attached to the providing object as a child; look-ups walk up the parents, so a page's
// own holder shadows the root's.
class Providers : public QObject
{
    Q_OBJECT
public:
    // The providers attached to owner, created when asked for.
    static Providers *of(QObject *owner, bool create = false);

    template<class T>
    static void provide(
        QObject *owner, std::function<T *()> make = [] { return new T(); })
    {
        of(owner, true)->add(typeid(T), [make = std::move(make)]() -> QObject * { return make(); });
    }

    // Look-ups under owner find instance, which owner does not own (a page handing its holder
    // to a page it opens); they find nothing once instance is gone.
    template<class T> static void share(QObject *owner, T *instance)
    {
        of(owner, true)->addShared(typeid(T), instance);
    }

    // The instance of the given type, created now if this is its first look-up; null when
    // this object does not provide the type.
    QObject *get(const std::type_info &type);
    // The instance if it was created already, never creating it.
    QObject *peek(const std::type_info &type) const;

private:
    using QObject::QObject;
    void add(const std::type_info &type, std::function<QObject *()> make);
    void addShared(const std::type_info &type, QObject *instance);

    struct Entry
    {
        std::type_index type;
        std::function<QObject *()> make;
        QObject *instance = nullptr;
        QPointer<QObject> shared;
        bool isShared = false;
    };
    std::vector<Entry> m_entries;
};

// The nearest holder of type T above (or at) from; null when none provides it.
template<class T> T *lookup(const QObject *from)
{
    for (const QObject *o = from; o; o = o->parent()) {
        if (Providers *p = Providers::of(const_cast<QObject *>(o)))
            if (QObject *instance = p->get(typeid(T)))
                return static_cast<T *>(instance);
    }
    return nullptr;
}
