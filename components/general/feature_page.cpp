#include "components/general/feature_page.h"

PageSkeleton::PageSkeleton(QWidget *page, QWidget *&body, const std::type_info &holder)
    : m_page(page)
    , m_body(body)
    , m_holder(holder)
{ }

PageSkeleton::~PageSkeleton()
{
    dropBody();
}

void PageSkeleton::dropBody()
{
    // Nothing of the body reaches the page while it goes: neither its events nor the holder's states.
    if (Providers *providers = Providers::of(m_page))
        if (QObject *holder = providers->peek(m_holder))
            QObject::disconnect(holder, nullptr, m_page, nullptr);
    if (!m_body)
        return;
    m_body->removeEventFilter(m_page);
    const QList<QObject *> parts = m_body->findChildren<QObject *>();
    for (QObject *part : parts)
        part->removeEventFilter(m_page);
    delete m_body;
    m_body = nullptr;
}
