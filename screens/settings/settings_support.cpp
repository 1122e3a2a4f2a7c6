/*
 * Builds the about and support sections and sends the problem report. Both builders fill a column
 * from sectionColumn with cards and return the section widget that holds it. The report text lives
 * in _reportCtrl, bound to the editor, and _sending marks a request under way; renderSupport
 * derives the button's state from these two. sendReport starts a coroutine that waits for the
 * reply, then frees the button and shows the outcome in a snackbar.
 */
#include "blocs/reply_outcome.h"
#include "build_settings.h"
#include "components/general/css.h"
#include "components/general/field_binding.h"
#include "components/general/icons.h"
#include "components/general/snackbar.h"
#include "screens/settings/settings.h"
#include "screens/settings/settings_parts.h"
#include "services/apis/config_api.h"
#include "src/app_colors.h"
#include "src/app_presets.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The system's handler opens it; whether it could is not looked at.
void openLink(const QString &address)
{
    QDesktopServices::openUrl(QUrl(address));
}

} // namespace

// Like the other accessors below, this makes a new QString from a UTF-16 constant in
// BuildSettings, read up to its terminating zero.
QString SettingsScreen2::termsUrl()
{
    return QString::fromUtf16(BuildSettings::termsUrl);
}

QString SettingsScreen2::privacyUrl()
{
    return QString::fromUtf16(BuildSettings::privacyUrl);
}

QString SettingsScreen2::supportEmail()
{
    return QString::fromUtf16(BuildSettings::supportEmail);
}

QString SettingsScreen2::supportChatUrl()
{
    return QString::fromUtf16(BuildSettings::supportChatUrl);
}

QString SettingsScreen2::developerName()
{
    return QString::fromUtf16(BuildSettings::developerName);
}

// Stacks three cards: the product with its version pill, the version details and the legal links.
QWidget *SettingsScreen2::buildAboutContent()
{
    QVBoxLayout *column = sectionColumn(u"aboutSection"_s, u"حول التطبيق"_s, u"info"_s);

    auto *product = new QWidget(this);
    auto *centre = new QVBoxLayout(product);
    centre->setContentsMargins(0, 8, 0, 8);
    centre->setSpacing(10);
    // 72 px of tile and a 10 px glow on each side take 92 px in the column.
    auto *logo = new GradientTile(72, 18, this, 10);
    logo->setPixmap(Icons::logo(Qt::white, 40));
    centre->addWidget(logo, 0, Qt::AlignHCenter);
    QLabel *name = text(u"Sorvanta"_s, 26, QFont::Black, Tone::primary);
    name->setObjectName(u"productName"_s);
    // font() gives no way to change the label's font in place, so a copy is altered and set back,
    // keeping the size and weight from text().
    QFont nf = name->font();
    nf.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    name->setFont(nf);
    name->setAlignment(Qt::AlignCenter);
    centre->addWidget(name);
    // appVersion is optional; without a value the pill shows only the word in front of it.
    auto *pill = new QLabel(u"الإصدار "_s + AppPresets::appVersion.value_or(QString()), this);
    pill->setObjectName(u"versionPill"_s);
    pill->setTextFormat(Qt::PlainText);
    QFont vf = pill->font();
    vf.setPixelSize(12);
    vf.setBold(true);
    pill->setFont(vf);
    // Set once, outside a watch: the accent colours are read without a widget, unlike those that
    // depend on the theme.
    pill->setStyleSheet(u"color: white; border-radius: 12px; padding: 4px 16px;"
                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"_s.arg(
                            css(GlobalColors::primary), css(GlobalColors::primaryLight)));
    centre->addWidget(pill, 0, Qt::AlignHCenter);
    QLabel *line = text(u"نظام إدارة المتاجر والمخازن"_s, 13, QFont::Normal, Tone::secondary);
    line->setAlignment(Qt::AlignCenter);
    centre->addWidget(line);
    column->addWidget(card(product));

    // The first two values are fixed texts, whatever version is installed.
    column->addWidget(infoCard({{u"sell"_s, u"رقم الإصدار"_s, u"1.0.0"_s},
                                {u"update"_s, u"آخر تحديث"_s, u"2025-01-01"_s},
                                {u"code"_s, u"المطور"_s, developerName()}},
                               u"معلومات الإصدار"_s));
    // The handlers capture nothing, as the addresses come from static methods and are looked up at
    // the tap.
    column->addWidget(
        actionCard({{u"description"_s, GlobalColors::primary, u"شروط الاستخدام"_s, u"اقرأ الشروط والأحكام"_s,
                     [] {
                         openLink(termsUrl());
                     }},
                    {u"privacy_tip"_s, GlobalColors::warning, u"سياسة الخصوصية"_s, u"كيف نحمي بياناتك"_s,
                     [] {
                         openLink(privacyUrl());
                     }}},
                   u"الوثائق القانونية"_s));
    // The column is the section's layout, so its parentWidget() is the section to return.
    return column->parentWidget();
}

// Creates _sendButton, so this has to run before renderSupport or sendReport is called.
QWidget *SettingsScreen2::buildSupportContent()
{
    QVBoxLayout *column = sectionColumn(u"supportSection"_s, u"الدعم الفني"_s, u"help_outline"_s);
    column->addWidget(
        actionCard({{u"chat"_s, GlobalColors::success, u"واتساب"_s, u"تواصل مباشر مع فريق الدعم"_s,
                     [] {
                         openLink(supportChatUrl());
                     }},
                    {u"email"_s, GlobalColors::primary, u"البريد الإلكتروني"_s, supportEmail(),
                     [] {
                         // The mailto scheme hands the address to whatever mail program the system
                         // has set up.
                         openLink(u"mailto:"_s + supportEmail());
                     }}},
                   u"تواصل معنا"_s));

    auto *form = new QWidget(this);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(0, 4, 0, 0);
    formColumn->setSpacing(12);
    auto *field = new QPlainTextEdit(this);
    field->setObjectName(u"reportField"_s);
    field->setAccessibleName(u"تقرير مشكلة"_s);
    field->setPlaceholderText(u"اكتب وصف المشكلة هنا..."_s);
    // Tab moves on to the send button instead of typing a tab character, so the form can be used
    // from the keyboard.
    field->setTabChangesFocus(true);
    QFont ff = field->font();
    ff.setPixelSize(14);
    field->setFont(ff);
    // Four lines show at once; more scroll.
    field->setFixedHeight(QFontMetrics(ff).lineSpacing() * 4 + 2 * 12 + 8);
    // Ties the editor to _reportCtrl, which renderSupport and sendReport read in place of the
    // widget.
    bindField(field, &_reportCtrl);
    GlobalColors::watch(field, [field] {
        // The placeholder colour is set through the palette; the style sheet below names only the
        // text, background and border colours.
        QPalette p = field->palette();
        p.setColor(QPalette::PlaceholderText, GlobalColors::textSecondary(field));
        field->setPalette(p);
        // The border is 2 px wide even when transparent, so the text does not shift when focus
        // colours it.
        field->setStyleSheet(u"QPlainTextEdit { background: %1; color: %2; border: 2px solid transparent;"
                             " border-radius: 12px; padding: 8px 10px; }"
                             "QPlainTextEdit:focus { border-color: %3; }"_s.arg(
                                 css(GlobalColors::bg(field)), css(GlobalColors::textPrimary(field)),
                                 css(GlobalColors::primary)));
    });
    formColumn->addWidget(field);

    _sendButton = new QPushButton(u"إرسال التقرير"_s, this);
    _sendButton->setObjectName(u"sendReport"_s);
    _sendButton->setCursor(Qt::PointingHandCursor);
    _sendButton->setMinimumHeight(46);
    // The send sign points along the reading direction.
    const QPixmap send = Icons::material(u"send"_s, Qt::white, 18).transformed(QTransform().scale(-1, 1));
    _sendButton->setIcon(Icons::beforeText(send, 8));
    // The width of 26 is the 18 px sign plus the 8 px gap asked for above.
    _sendButton->setIconSize(QSize(26, 18));
    _sendButton->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
        " font-size: 14px; font-weight: 700; }"
        "QPushButton:hover { background: %2; }"
        "QPushButton:disabled { background: %3; color: rgba(255,255,255,0.7); }"_s.arg(
            css(GlobalColors::primary), css(GlobalColors::primaryLight),
            css(GlobalColors::withOpacity(GlobalColors::primary, 0.4))));
    connect(_sendButton, &QPushButton::clicked, this, [this] { sendReport(); });
    formColumn->addWidget(_sendButton);
    column->addWidget(card(form, u"تقرير مشكلة"_s));
    // Sets the button's first state, which is possible only now that the button exists.
    renderSupport();
    return column->parentWidget();
}

void SettingsScreen2::renderSupport()
{
    // White space counts as text; one report at a time.
    _sendButton->setEnabled(!_reportCtrl.text().isEmpty() && !_sending);
}

// Sends the text with white space cut from both ends. The field is not cleared here, so after a
// failure the text is still there for another try.
void SettingsScreen2::sendReport()
{
    // Guards the method itself as well as the button, so a call during a running request does
    // nothing.
    if (_sending || _reportCtrl.text().isEmpty())
        return;
    // Set before the coroutine starts, so a second call already meets the guard above.
    _sending = true;
    renderSupport();
    // The lambda captures nothing on purpose: it is a temporary that is gone once this statement
    // ends, while the coroutine runs on. Parameters are copied into the coroutine's own frame, so
    // self and body stay valid across the wait.
    [](QPointer<SettingsScreen2> self, QString body) -> QCoro::Task<> {
        ServiceResult reply;
        try {
            reply = co_await ConfigApi().sendTicket(body);
        } catch (const std::exception &) {
            // A thrown error becomes an empty reply, so the code below still runs and the button
            // does not stay disabled.
            reply = ServiceResult::none();
        }
        // The page may have been destroyed during the wait; the QPointer is then null and no
        // member may be touched.
        if (!self)
            co_return;
        // Cleared for success and failure alike, before the outcome is worked out, so another
        // report can be sent.
        self->_sending = false;
        self->renderSupport();
        // The text given last is the fallback for a reply that brings no message of its own.
        const ReplyOutcome outcome = ReplyOutcome::of(reply, {.message = ReplyRule::messageOrFallback},
                                                      u"حدث خطأ أثناء إرسال التقرير"_s);
        if (outcome.isAccepted())
            MySnackBar::show(self, false, u"تم إرسال التقرير بنجاح"_s);
        else
            MySnackBar::show(self, true, outcome.text);
    }(this, _reportCtrl.text().trimmed());
}
