/*
 * Centres a title on the page background and recolours both through the theme watch.
 */
#include "screens/index/placeholder_pages.h"

#include "blocs/provider.h"
#include "src/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(title, this);
    label->setObjectName(u"pageTitle"_s);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(22);
    label->setFont(f);
    layout->addWidget(label);
    GlobalColors::watch(this, [this, label] {
        // The palette's window colour is painted behind a child widget only with auto-fill on. The
        // label is a child of this page, so both captures share one lifetime.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, GlobalColors::bg(this));
        setPalette(p);
        label->setStyleSheet(u"color: %1;"_s.arg(GlobalColors::css(GlobalColors::textSecondary(this))));
    });
}
