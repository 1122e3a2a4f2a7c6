/*
 * Builds and opens two dialogs, the maintenance notice and the update offer, on the shared
 * AppDialog frame. Both go through the same steps: fill the title row, the content and the
 * actions, register a colour callback with GlobalColors::watch, then open the dialog and return
 * it. Texts are set once while building, whereas the style sheets are rebuilt whenever the
 * callback runs. Accepting the offer leads on to UpdateProgressDialog, which does the download;
 * the button of the notice ends the application.
 */
#include "components/index/update_dialogs.h"

#include "components/general/app_dialog.h"
#include "components/general/app_exit.h"
#include "components/general/icons.h"
#include "components/general/text_block.h"
#include "components/index/update_progress_dialog.h"
#include "src/app_colors.h"
#include "src/app_globals.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The label starts without a parent and gets one from the layout it is added to. The fixed size
// keeps the layout from stretching it beyond the icon.
QLabel *iconLabel(const QString &name, const QColor &colour, int px)
{
    auto *l = new QLabel;
    l->setPixmap(Icons::material(name, colour, px));
    l->setFixedSize(px, px);
    return l;
}

// Plain text, because the update title carries a version from the configuration that has to show
// literally instead of being read as markup. The context lends its font; size and weight are set
// here.
QLabel *titleLabel(const QString &text, QWidget *context)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = context->font();
    f.setPixelSize(18);
    f.setBold(true);
    l->setFont(f);
    return l;
}

QString colourCss(const QColor &c)
{
    return GlobalColors::css(c);
}

} // namespace

AppDialog *showMaintenanceDialog(QWidget *context)
{
    auto *dialog = new AppDialog(context, false);
    dialog->setObjectName(u"maintenanceDialog"_s);
    auto *title = titleLabel(u"تحت الصيانة"_s, dialog);
    dialog->titleRow()->addWidget(iconLabel(u"construction"_s, GlobalColors::warning, 26));
    dialog->titleRow()->addWidget(title, 1);

    dialog->content()->addWidget(
        iconLabel(u"engineering"_s, GlobalColors::withOpacity(GlobalColors::warning, 0.4), 72), 0,
        Qt::AlignHCenter);
    auto *message = new TextBlock;
    message->setObjectName(u"maintenanceMessage"_s);
    message->setAlignment(Qt::AlignHCenter);
    message->setLineHeight(1.6);
    // Read once, while the dialog is built: a configuration that arrives later does not change the
    // text of an open notice.
    message->setText(AppGlobals::configs ? AppGlobals::configs->maintenanceMessage
                                         : ConfigsModel::defaultMaintenanceMessage());
    dialog->content()->addWidget(message);

    auto *quit = new QPushButton(u"إغلاق التطبيق"_s);
    quit->setCursor(Qt::PointingHandCursor);
    quit->setIcon(Icons::beforeText(Icons::material(u"close"_s, GlobalColors::warning, 18), 6));
    // The width of 24 is the 18 pixel icon plus the 6 passed to beforeText; with a smaller icon
    // size the button would scale the pixmap down.
    quit->setIconSize(QSize(24, 18));
    QObject::connect(quit, &QPushButton::clicked, dialog, [] { AppExit::exit(0); });
    dialog->actions()->addWidget(quit);
    dialog->actions()->addStretch(1);

    // Colours that take the dialog as argument are looked up inside the callback; computed
    // outside, they would stay those of the first theme. The captured pointers are widgets placed
    // in the dialog the watch is registered for.
    GlobalColors::watch(dialog, [dialog, title, message, quit] {
        title->setStyleSheet(u"color:%1;"_s.arg(colourCss(GlobalColors::textPrimary(dialog))));
        message->setColour(GlobalColors::textSecondary(dialog));
        quit->setStyleSheet(
            u"QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:9px 18px;}"
            "QPushButton:hover{background:%3;}"_s.arg(
                colourCss(GlobalColors::withOpacity(GlobalColors::warning, 0.14)),
                colourCss(GlobalColors::warning),
                colourCss(GlobalColors::withOpacity(GlobalColors::warning, 0.24))));
    });
    dialog->open();
    return dialog;
}

// A forced offer differs in two places that have to agree: it passes false to AppDialog here, and
// it gets no later button below.
AppDialog *showUpdateDialog(QWidget *context, const ConfigsModel &configs)
{
    auto *dialog = new AppDialog(context, !configs.isForced);
    dialog->setObjectName(u"updateDialog"_s);
    // Without a version the title is the offer alone.
    const QString version = configs.latestVersion.value_or(QString());
    // A missing version has become an empty string by now, so missing and empty take the same
    // branch. Version 2.1 gives the offer, a dash and 2.1.
    auto *title = titleLabel(version.isEmpty() ? u"تحديث متاح"_s : u"تحديث متاح — "_s + version, dialog);
    dialog->titleRow()->addWidget(iconLabel(u"system_update"_s, GlobalColors::primary, 26));
    dialog->titleRow()->addWidget(title, 1);

    // The heading stays null and the list empty when there are no new features; the colour
    // callback below relies on that.
    QLabel *heading = nullptr;
    QList<QLabel *> features;
    if (!configs.newFeatures.isEmpty()) {
        heading = new QLabel(u"المميزات الجديدة:"_s);
        dialog->content()->addWidget(heading);
        for (const QString &feature : configs.newFeatures) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(iconLabel(u"check_circle"_s, GlobalColors::success, 18), 0, Qt::AlignTop);
            auto *text = new QLabel(feature);
            text->setObjectName(u"featureText"_s);
            // Feature texts come from the configuration too, so they are shown literally.
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            row->addWidget(text, 1);
            features.append(text);
            // Adding the finished row to the content layout also hands its labels to the widget
            // that layout belongs to.
            dialog->content()->addLayout(row);
        }
    }

    // Right to left: later (unless forced), then update now.
    QPushButton *later = nullptr;
    if (!configs.isForced) {
        later = new QPushButton(u"لاحقاً"_s);
        later->setCursor(Qt::PointingHandCursor);
        QObject::connect(later, &QPushButton::clicked, dialog, &AppDialog::dismiss);
        dialog->actions()->addWidget(later);
    }
    // With both buttons the stretch pushes them to opposite ends. In a forced offer it comes
    // first, so the update button keeps its place.
    dialog->actions()->addStretch(1);
    auto *now = new QPushButton(u"تحديث الآن"_s);
    now->setCursor(Qt::PointingHandCursor);
    now->setIcon(Icons::beforeText(Icons::material(u"download"_s, Qt::white, 18), 6));
    now->setIconSize(QSize(24, 18));
    // Copied out of configs, which is a reference and need not live until the click.
    const QString link = configs.link.value_or(QString());
    // Over the same widget as this dialog, so it shows in the same theme.
    QWidget *host = dialog->parentWidget();
    QObject::connect(now, &QPushButton::clicked, dialog, [dialog, link, host] {
        dialog->dismiss();
        (new UpdateProgressDialog(link, host))->open();
    });
    dialog->actions()->addWidget(now);

    // heading and later may be null here, hence the checks. The list of feature labels is captured
    // by value, as the local one is gone when the callback runs again.
    GlobalColors::watch(dialog, [dialog, title, heading, features, later, now] {
        title->setStyleSheet(u"color:%1;"_s.arg(colourCss(GlobalColors::textPrimary(dialog))));
        if (heading)
            heading->setStyleSheet(u"color:%1;"_s.arg(colourCss(GlobalColors::textSecondary(dialog))));
        for (QLabel *f : features)
            f->setStyleSheet(u"color:%1;"_s.arg(colourCss(GlobalColors::textPrimary(dialog))));
        if (later)
            later->setStyleSheet(
                u"QPushButton{background:transparent;border:none;color:%1;padding:9px 14px;}"
                "QPushButton:hover{color:%2;}"_s.arg(colourCss(GlobalColors::textSecondary(dialog)),
                                                     colourCss(GlobalColors::textPrimary(dialog))));
        now->setStyleSheet(
            u"QPushButton{background:%1;color:white;border:none;border-radius:12px;padding:9px 18px;}"
            "QPushButton:hover{background:%2;}"_s.arg(colourCss(GlobalColors::primary),
                                                      colourCss(GlobalColors::primaryLight)));
    });
    dialog->open();
    return dialog;
}
