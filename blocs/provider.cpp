/*
 * Keeps one registry object per owner, a named child found again by that name, and makes each
 * holder at its first look-up. lookup in the header walks up the parents and asks each registry
 * through get, so a null from one sends it on to the next.
 */
#include "blocs/provider.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString providersName = u"pos_providers"_s;
}

Providers *Providers::of(QObject *owner, bool create)
{
    if (!owner)
        return nullptr;
    auto *p = owner->findChild<Providers *>(providersName, Qt::FindDirectChildrenOnly);
    if (!p && create) {
        p = new Providers(owner);
        p->setObjectName(providersName);
    }
    return p;
}

void Providers::add(const std::type_info &type, std::function<QObject *()> make)
{
    for (Entry &e : m_entries) {
        if (e.type == std::type_index(type)) {
            e.make = std::move(make);
            // An instance made earlier stays in place, and get goes on returning it; the new
            // factory serves only an entry without one.
            e.isShared = false;
            return;
        }
    }
    m_entries.push_back(Entry {std::type_index(type), std::move(make), nullptr, {}, false});
}

void Providers::addShared(const std::type_info &type, QObject *instance)
{
    for (Entry &e : m_entries) {
        if (e.type == std::type_index(type)) {
            e.shared = instance;
            e.isShared = true;
            return;
        }
    }
    m_entries.push_back(Entry {std::type_index(type), {}, nullptr, instance, true});
}

QObject *Providers::get(const std::type_info &type)
{
    for (Entry &e : m_entries) {
        if (e.type != std::type_index(type))
            continue;
        // Sharing wins over an owned instance. Once the shared object is destroyed the QPointer
        // gives null, and lookup continues upwards.
        if (e.isShared)
            return e.shared;
        if (!e.instance) {
            e.instance = e.make();
            e.instance->setParent(this);
        }
        return e.instance;
    }
    return nullptr;
}

QObject *Providers::peek(const std::type_info &type) const
{
    for (const Entry &e : m_entries)
        if (e.type == std::type_index(type))
            return e.isShared ? e.shared.data() : e.instance;
    return nullptr;
}
