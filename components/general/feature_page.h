#pragma once

#include "blocs/provider.h"

#include <QWidget>

#include <functional>
#include <typeinfo>

// What every page with a state holder of its own repeats, held by the page as its last member so
// that it goes first. It provides the holder (made at its first look-up) and, as the page goes,
// stops the page watching its body and hearing its holder, then destroys the body while the rest
// of the page and the holder are still there; the holder goes after, with the page's children.
//
//   QWidget *m_body = nullptr;
//   FeaturePage<ClientsCubit> m_skeleton; // last
//   ... : QWidget(parent), m_skeleton(this, m_body, &ClientsCubit::fetchClient)
class PageSkeleton
{
public:
    PageSkeleton(const PageSkeleton &) = delete;
    PageSkeleton &operator=(const PageSkeleton &) = delete;

protected:
    // body is the page's own pointer, set when the page makes its body (pageBody).
    PageSkeleton(QWidget *page, QWidget *&body, const std::type_info &holder);
    ~PageSkeleton();

    QWidget *m_page;

private:
    // What the skeleton does as it goes: the body leaves while the page and its holder are there.
    void dropBody();

    QWidget *&m_body;
    const std::type_info &m_holder;
};

// The page's own Holder; start runs on it as it is made (the page's fetch; the till and the
// sign-in page start none).
template<class Holder> class FeaturePage : public PageSkeleton
{
public:
    using Start = std::function<void(Holder &)>;

    FeaturePage(QWidget *page, QWidget *&body, Start start = {})
        : PageSkeleton(page, body, typeid(Holder))
    {
        Providers::provide<Holder>(page, [start = std::move(start)] {
            auto *holder = new Holder();
            if (start)
                start(*holder);
            return holder;
        });
    }

    // The page's holder, made now if this is its first look-up.
    Holder *holder() const { return lookup<Holder>(m_page); }
};
