/*
 * Builds the page for signing in, signing up and asking for a password reset. AuthScreen holds one
 * AuthView, which sets a BrandPanel beside a FormSide whose scrolled forms sit in an EntranceBox.
 * Two flags, _isLogin and _isForgot, give the mode; _switchMode changes them, updateMode shows the
 * matching form and texts, and render fits the submit button to the state of the AuthCubit. Typed
 * text lives in the cubit's fields, its requests start from _submitForm, and their outcome comes
 * back through onState. Colours are applied in the restyle methods, which AuthView::restyle sets
 * off for the whole page.
 */
#include "screens/auth/auth_screen.h"

#include "blocs/auth_bloc/auth_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/css.h"
#include "components/general/field_binding.h"
#include "components/general/icons.h"
#include "components/general/message_bar.h"
#include "screens/index/page_factory.h"
#include "src/app_colors.h"
#include "src/app_navigator.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <optional>
#include <type_traits>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

// A rounded field in the card colour: the icon at its start, the label floating above the text
// once there is text or focus, an optional button at its end, an accent outline while focused.
class AuthField : public QFrame
{
public:
    // Builds the widgets without colours or row margins; those come with the first restyle. The
    // field passed in belongs to the holder and is what bindField ties the line edit to.
    AuthField(const QString &icon, const QString &label, TextField *field, QWidget *parent)
        : QFrame(parent)
        , _iconName(icon)
        , _labelText(label)
    {
        setObjectName(u"fieldBox"_s);
        setAttribute(Qt::WA_StyledBackground);
        setFixedHeight(56);
        _row = new QHBoxLayout(this);
        _row->setSpacing(10);
        _icon = new QLabel(this);
        _icon->setFixedSize(22, 22);
        _row->addWidget(_icon);
        auto *column = new QVBoxLayout;
        column->setSpacing(0);
        // This stretch and the one after the line edit centre the pair vertically. While the label
        // is hidden, the line edit sits alone in the middle of the 56 pixels.
        column->addStretch();
        _label = new QLabel(label, this);
        _label->setObjectName(u"fieldLabel"_s);
        column->addWidget(_label);
        _edit = new QLineEdit(this);
        _edit->setObjectName(u"fieldEdit"_s);
        // The name stays fixed because the placeholder is cleared once the label floats, which
        // would leave a screen reader without a name for the field.
        _edit->setAccessibleName(label);
        _edit->setFrame(false);
        // Start-aligned like the label, also for Latin text such as an e-mail address.
        _edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Nothing is sent from a field: only the submit button sends.
        column->addWidget(_edit);
        column->addStretch();
        _row->addLayout(column, 1);
        bindField(_edit, field);
        // Focus goes to the line edit and not to this frame, so its focus events have to be
        // watched from here.
        _edit->installEventFilter(this);
        connect(_edit, &QLineEdit::textChanged, this, [this] { updateLabel(); });
        // Run once by hand: text already in the line edit before the connection above was made has
        // sent no signal to it.
        updateLabel();
    }

    QLineEdit *edit() const { return _edit; }

    // The visibility button of a hidden field.
    QToolButton *addToggle()
    {
        // The button has no icon or accessible name until setObscured next runs. Fields that never
        // call this keep _toggle null, and setObscured then sets the echo mode alone.
        _toggle = new QToolButton(this);
        _toggle->setObjectName(u"visibilityToggle"_s);
        _toggle->setAutoRaise(true);
        _toggle->setCursor(Qt::PointingHandCursor);
        _toggle->setIconSize(QSize(20, 20));
        _row->addWidget(_toggle);
        return _toggle;
    }

    void setObscured(bool hidden)
    {
        _hiddenText = hidden;
        _edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        if (_toggle) {
            // Icon and name tell what a click will do, not the present state: hidden text gets the
            // "show" pair, visible text the "hide" pair.
            _toggle->setIcon(Icons::materialIcon(hidden ? u"visibility"_s : u"visibility_off"_s,
                                                 GlobalColors::textSecondary(this), 20));
            _toggle->setAccessibleName(hidden ? u"إظهار "_s + _labelText : u"إخفاء "_s + _labelText);
        }
    }

    // Runs on each focus change and from AuthView::restyle, since the outline, the label colour
    // and the margins depend on both the focus and the theme.
    void restyle()
    {
        const bool focused = _edit->hasFocus();
        // The outline grows from 1 to 2 pixels with focus, so the margin gives one back: 1 + 14
        // and 2 + 13 both come to 15, and the icon and text do not shift sideways.
        const int m = focused ? 13 : 14;
        _row->setContentsMargins(m, 0, m, 0);
        // A mask delay of 0 hides a typed character at once, also on platforms that would show it
        // briefly first.
        setStyleSheet(
            u"QFrame#fieldBox { background: %1; border: %2px solid %3; border-radius: 14px; }"
            "QLabel { background: transparent; }"
            "QLabel#fieldLabel { color: %4; font-size: 11px; }"
            "QLineEdit#fieldEdit { background: transparent; border: none; color: %5; font-size: 14px;"
            " padding: 0; selection-background-color: %6; lineedit-password-character: 8226;"
            " lineedit-password-mask-delay: 0; }"
            "QToolButton { background: transparent; border: none; }"_s.arg(
                css(GlobalColors::card(this)), focused ? u"2"_s : u"1"_s,
                css(focused ? GlobalColors::primary : GlobalColors::border(this)),
                css(focused ? GlobalColors::primary : GlobalColors::textSecondary(this)),
                css(GlobalColors::textPrimary(this)), css(GlobalColors::primary)));
        // The sheet has no rule for the placeholder, so its colour goes in through the palette,
        // after the sheet is set.
        QPalette pal = _edit->palette();
        pal.setColor(QPalette::PlaceholderText, GlobalColors::textSecondary(this));
        _edit->setPalette(pal);
        _icon->setPixmap(Icons::material(_iconName, GlobalColors::primaryLight, 22));
        // Passes the remembered state back in, which redraws the toggle's icon in the new colour
        // without changing what is hidden.
        setObscured(_hiddenText);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt moves the focus before it delivers these events, so hasFocus() already gives the new
        // answer in both calls.
        if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            updateLabel();
            restyle();
        }
        // The event is only observed. The base class does not consume it, so the line edit still
        // gets its own focus handling, such as the cursor.
        return QFrame::eventFilter(watched, event);
    }

private:
    void updateLabel()
    {
        // The text shows in one place at a time: as the floating label with focus or content,
        // otherwise as the placeholder of the empty field.
        const bool floated = _edit->hasFocus() || !_edit->text().isEmpty();
        _label->setVisible(floated);
        Accessibility::setPlaceholderText(_edit, floated ? QString() : _labelText);
    }

    QString _iconName;
    QString _labelText;
    QHBoxLayout *_row = nullptr;
    QLabel *_icon = nullptr;
    QLabel *_label = nullptr;
    QLineEdit *_edit = nullptr;
    QToolButton *_toggle = nullptr;
    // Last value given to setObscured, kept for restyle. It stays false in fields without a
    // toggle, so their text is shown as typed.
    bool _hiddenText = false;
};

// The brand side: a diagonal glow of the accent, a 48-pixel grid, the logo, the name, the
// tagline and four feature chips.
class BrandPanel : public QWidget
{
public:
    // Lays out the panel with stretches above and below, which centre the block. The logo and name
    // labels stay empty here, because their pictures depend on the theme and are drawn in restyle.
    explicit BrandPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"brandPanel"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(40, 40, 40, 40);
        column->setSpacing(14);
        column->addStretch();

        _logo = new QLabel(this);
        _logo->setFixedSize(100, 100);
        // The label shows a picture, so a screen reader has no text to read unless it is given
        // one; the same goes for the name below.
        _logo->setAccessibleName(u"شعار Sorvanta"_s);
        column->addWidget(_logo, 0, Qt::AlignHCenter);

        _name = new QLabel(this);
        _name->setObjectName(u"brandName"_s);
        _name->setAccessibleName(u"Sorvanta"_s);
        _name->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(_name, 0, Qt::AlignHCenter);

        _tagline = new QLabel(u"نظام إدارة المتاجر والمخازن"_s, this);
        _tagline->setObjectName(u"tagline"_s);
        column->addWidget(_tagline, 0, Qt::AlignHCenter);
        column->addSpacing(18);

        auto *chips = new QGridLayout;
        chips->setHorizontalSpacing(12);
        chips->setVerticalSpacing(12);
        const std::pair<QString, QString> items[] = {
            {u"🛒"_s, u"إدارة المبيعات والمشتريات"_s},
            {u"👥"_s, u"إدارة العملاء والموردين"_s},
            {u"📊"_s, u"تقارير وإحصائيات مفصلة"_s},
            {u"🔒"_s, u"نظام صلاحيات متكامل"_s},
        };
        int i = 0;
        for (const auto &[emoji, text] : items) {
            auto *chip = new QFrame(this);
            chip->setObjectName(u"chip"_s);
            chip->setAttribute(Qt::WA_StyledBackground);
            auto *row = new QHBoxLayout(chip);
            row->setContentsMargins(14, 8, 14, 8);
            row->setSpacing(8);
            auto *e = new QLabel(emoji, chip);
            e->setObjectName(u"chipEmoji"_s);
            auto *t = new QLabel(text, chip);
            t->setObjectName(u"chipText"_s);
            row->addWidget(e);
            row->addWidget(t);
            // Fills two columns row by row: chips 0 and 1 go to row 0, chips 2 and 3 to row 1. In
            // the page's right-to-left layout column 0 is the right one.
            chips->addWidget(chip, i / 2, i % 2);
            ++i;
        }
        // The stretches on both sides keep the grid at its natural width in the middle instead of
        // spreading the chips over the panel.
        auto *chipRow = new QHBoxLayout;
        chipRow->addStretch();
        chipRow->addLayout(chips);
        chipRow->addStretch();
        column->addLayout(chipRow);
        column->addStretch();
    }

    void restyle()
    {
        // Kept for paintEvent, so the faded colour is worked out once for each restyle and not at
        // each paint.
        _lineColour = GlobalColors::withOpacity(GlobalColors::border(this), 0.3);
        setStyleSheet(u"QLabel { background: transparent; }"
                      "QLabel#tagline { color: %1; font-size: 18px; }"
                      "QFrame#chip { background: %2; border: 1px solid %3; border-radius: 18px; }"
                      "QLabel#chipText { color: %4; font-size: 13px; }"
                      "QLabel#chipEmoji { font-size: 15px; }"_s.arg(
                          css(GlobalColors::textSecondary(this)),
                          css(GlobalColors::withOpacity(GlobalColors::card(this), 0.7)),
                          css(GlobalColors::border(this)), css(GlobalColors::textPrimary(this))));
        // Both pictures have their colours painted in, so a new theme needs new pictures; the
        // style sheet cannot recolour them. The logo is white on dark and in the accent on light.
        _name->setPixmap(nameImage());
        _logo->setPixmap(Icons::logo(GlobalColors::isDark(this) ? QColor(Qt::white) : GlobalColors::primary,
                                     100, _logo->devicePixelRatioF()));
        // The glow and the grid are drawn by paintEvent from the theme's colours, so a repaint is
        // asked for here.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor bg = GlobalColors::bg(this);
        // Runs from the top right corner to the bottom left. The accent fades out by the halfway
        // stop, and from there on the plain background holds.
        QLinearGradient glow(QPointF(width(), 0), QPointF(0, height()));
        glow.setColorAt(0, GlobalColors::withOpacity(GlobalColors::primary, 0.9));
        glow.setColorAt(0.5, bg);
        glow.setColorAt(1, bg);
        p.fillRect(rect(), glow);
        // Vertical lines first, then horizontal ones, 0.5 pixel wide.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_lineColour, 0.5));
        // Lines start at the edge itself: a panel 100 pixels wide gets them at 0, 48 and 96.
        for (int x = 0; x < width(); x += 48)
            p.drawLine(QPointF(x, 0), QPointF(x, height()));
        for (int y = 0; y < height(); y += 48)
            p.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    // The product name in 44-pixel extra-bold letters, painted with the left-to-right gradient
    // of the title bar's name.
    QPixmap nameImage() const
    {
        QFont f = font();
        f.setPixelSize(44);
        f.setWeight(QFont::ExtraBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        const QString text = u"Sorvanta"_s;
        const QFontMetrics fm(f);
        // The 8 extra pixels end up as 4 on each side of the centred text, which leaves room for
        // letter edges that reach past their advance.
        const QSize size(fm.horizontalAdvance(text) + 8, fm.height());
        const qreal dpr = 2.0;
        // Twice the pixels in each direction keep the letters sharp on dense screens. A size of
        // 200 x 50 makes a 400 x 100 pixmap that still shows as 200 x 50.
        QPixmap pm(size * dpr);
        // Must be set before the painter opens on the pixmap: from then on the gradient, the
        // rectangle and the font are all measured in logical pixels.
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(QPointF(0, 0), QPointF(size.width(), 0));
        g.setColorAt(0, GlobalColors::primaryLight);
        g.setColorAt(1, GlobalColors::primary);
        p.setFont(f);
        // drawText colours letters with the pen, so the gradient has to go in as the pen's brush.
        p.setPen(QPen(QBrush(g), 1));
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
        return pm;
    }

    QLabel *_logo = nullptr;
    QLabel *_name = nullptr;
    QLabel *_tagline = nullptr;
    QColor _lineColour;
};

// The form side: the surface colour with a 1-pixel rule along the edge towards the brand panel.
class FormSide : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), GlobalColors::surface(this));
        // The brand panel comes first in the row, so it lies to the right in a right-to-left
        // layout and to the left otherwise. The rule takes the pixel column on that side.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - 1 : 0;
        p.fillRect(QRect(x, 0, 1, height()), GlobalColors::border(this));
    }
};

// Shows its one child faded in and shifted down by a share of its height while progress runs from
// 0 to 1.
class EntranceBox : public QWidget
{
public:
    // Takes the child over as its parent and positions it by hand, without a layout. The opacity
    // effect belongs to the child once it is set, so it goes away with it.
    EntranceBox(QWidget *child, QWidget *parent)
        : QWidget(parent)
        , _child(child)
    {
        child->setParent(this);
        _opacity = new QGraphicsOpacityEffect(child);
        child->setGraphicsEffect(_opacity);
        setProgress(1);
    }

    // Takes values from 0, which is invisible and fully shifted, to 1, which is opaque and in
    // place.
    void setProgress(qreal t)
    {
        _progress = t;
        _opacity->setOpacity(t);
        // A finished entrance paints without the effect.
        _opacity->setEnabled(t < 1);
        place();
    }

protected:
    // No layout manages the child, so it would keep its old size if it were not placed again here.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        // In a box 500 pixels high the child starts 30 pixels down, is at 15 when progress is 0.5
        // and ends at 0. It keeps its full height meanwhile, so its bottom edge is cut off while
        // it moves.
        const int dy = qRound((1 - _progress) * 0.06 * height());
        _child->setGeometry(0, dy, width(), height());
    }

    QWidget *_child;
    QGraphicsOpacityEffect *_opacity;
    qreal _progress = 1;
};

} // namespace

// The page's content. It owns the mode and the show or hide state of the passwords, while the
// typed text and the state of a request live in the cubit.
class AuthScreen::AuthView : public QWidget
{
public:
    // The order matters: build must come first because the later steps touch its widgets, and the
    // timer must exist before updateMode, whose call to render starts or stops it.
    explicit AuthView(QWidget *parent)
        : QWidget(parent)
        , _cubit(AuthCubit::get(this))
    {
        setObjectName(u"authView"_s);
        build();
        _animCtrl = new QVariantAnimation(this);
        _animCtrl->setStartValue(0.0);
        _animCtrl->setEndValue(1.0);
        _animCtrl->setDuration(450);
        connect(_animCtrl, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            // The animation itself runs evenly from 0 to 1; the slowing towards the end is put on
            // here, before the value reaches the box.
            _entrance->setProgress(Curves::easeOut().valueForProgress(v.toReal()));
        });
        _spinTimer = new QTimer(this);
        _spinTimer->setInterval(60);
        connect(_spinTimer, &QTimer::timeout, this, [this] {
            // Each tick adds 30 to the value the spinner is drawn with, so 12 ticks add 360 in 720
            // milliseconds.
            ++_spinStep;
            _submit->setIcon(Icons::beforeText(Icons::spinner(_spinStep * 30)));
        });
        connect(_cubit, &StateHolder::changed, this, [this] { onState(); });
        GlobalColors::watch(this, [this] { restyle(); });
        updateMode();
        render();
        // The entrance of the form side when the page is first shown.
        _entrance->setProgress(0);
        _animCtrl->start();
    }

private:
    // Makes the widgets of all three modes once. Changing the mode later shows and hides them and
    // never rebuilds them, so the pointers kept in the members stay valid.
    void build()
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        _brand = new BrandPanel(this);
        // Stretch 5 against 4 for the form side: a page 900 pixels wide splits into 500 and 400 if
        // the minimum widths allow it.
        row->addWidget(_brand, 5);

        _formSide = new FormSide(this);
        row->addWidget(_formSide, 4);
        auto *sideLayout = new QVBoxLayout(_formSide);
        // The free pixel on the right keeps the scroll area off the rule that FormSide paints
        // along its right edge in a right-to-left layout.
        sideLayout->setContentsMargins(0, 0, 1, 0);

        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"formScroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        // The content takes the width of the view, so the forms stretch with it and no sideways
        // scrolling is needed; only the height can overflow.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _entrance = new EntranceBox(scroll, _formSide);
        sideLayout->addWidget(_entrance);

        auto *content = new QWidget;
        content->setObjectName(u"formContent"_s);
        scroll->setWidget(content);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(48, 20, 48, 20);
        column->setSpacing(0);
        // Together with the stretch at the end this centres a short form. When the content is
        // taller than the view, both shrink to nothing and the area scrolls.
        column->addStretch();

        _headerTile = new QFrame(content);
        _headerTile->setObjectName(u"headerTile"_s);
        _headerTile->setAttribute(Qt::WA_StyledBackground);
        _headerTile->setFixedSize(60, 60);
        auto *tileLayout = new QHBoxLayout(_headerTile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        _headerIcon = new QLabel(_headerTile);
        _headerIcon->setAlignment(Qt::AlignCenter);
        tileLayout->addWidget(_headerIcon);
        // Leading means the right side here, in line with the start of the title below.
        column->addWidget(_headerTile, 0, Qt::AlignLeading);
        column->addSpacing(10);
        _title = new QLabel(content);
        _title->setObjectName(u"title"_s);
        _title->setWordWrap(true);
        column->addWidget(_title);
        column->addSpacing(4);
        _subtitle = new QLabel(content);
        _subtitle->setObjectName(u"subtitle"_s);
        _subtitle->setWordWrap(true);
        column->addWidget(_subtitle);
        column->addSpacing(18);

        // The three forms; one shows at a time, all bound to the same holder fields. Each is a bare
        // column, spacing apart.
        const auto newForm = [content](QWidget *&form, const QString &name, int spacing) {
            // The form parameter is a reference to the member pointer, so the member is set before
            // the caller uses it as the parent of the fields. The returned column is where those
            // fields go.
            form = new QWidget(content);
            form->setObjectName(name);
            auto *f = new QVBoxLayout(form);
            f->setContentsMargins(0, 0, 0, 0);
            f->setSpacing(spacing);
            return f;
        };
        {
            QVBoxLayout *f = newForm(_signInForm, u"signInForm"_s, 16);
            f->addWidget(emailField(_signInForm));
            _signInPass
                = new AuthField(u"lock"_s, u"كلمة المرور"_s, &_cubit->passwordController, _signInForm);
            connect(_signInPass->addToggle(), &QToolButton::clicked, this, [this] { flipPassword(); });
            // Made without field(), which would have listed it, so it is added by hand;
            // AuthView::restyle reaches only the fields in this list.
            _fields << _signInPass;
            f->addWidget(_signInPass);
            auto *line = new QHBoxLayout;
            line->setContentsMargins(0, 0, 0, 0);
            line->addStretch();
            auto *forgot = textButton(u"forgotLink"_s, u"نسيت كلمة المرور؟"_s, _signInForm);
            // Leaves _isLogin alone, as no second argument is given; the reset mode covers it
            // until the user goes back.
            connect(forgot, &QPushButton::clicked, this, [this] { _switchMode(true); });
            line->addWidget(forgot);
            f->addLayout(line);
        }
        column->addWidget(_signInForm);

        {
            QVBoxLayout *f = newForm(_signUpForm, u"signUpForm"_s, 14);
            // Puts two fields side by side at equal width, as one row of the form.
            const auto pair = [&](QWidget *first, QWidget *second) {
                auto *r = new QHBoxLayout;
                r->setSpacing(14);
                r->addWidget(first, 1);
                r->addWidget(second, 1);
                f->addLayout(r);
            };
            pair(field(u"badge"_s, u"الاسم الكامل"_s, &_cubit->nameController, _signUpForm),
                 field(u"storefront"_s, u"اسم المتجر / الشركة"_s, &_cubit->storeNameController, _signUpForm));
            auto *phone = field(u"phone"_s, u"رقم الهاتف"_s, &_cubit->phoneController, _signUpForm);
            // A hint for on-screen keyboards. It does not check what is typed on a physical one.
            phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            pair(emailField(_signUpForm), phone);
            f->addWidget(field(u"location_on"_s, u"العنوان"_s, &_cubit->addressController, _signUpForm));
            _signUpPass
                = new AuthField(u"lock"_s, u"كلمة المرور"_s, &_cubit->passwordController, _signUpForm);
            connect(_signUpPass->addToggle(), &QToolButton::clicked, this, [this] { flipPassword(); });
            _confirm = new AuthField(u"lock_outline"_s, u"تأكيد كلمة المرور"_s,
                                     &_cubit->confirmPasswordController, _signUpForm);
            connect(_confirm->addToggle(), &QToolButton::clicked, this, [this] {
                // The confirmation has its own flag, so showing the password does not show the
                // repeat, nor the other way round.
                _obscureConfirm = !_obscureConfirm;
                applyHidden();
            });
            _fields << _signUpPass << _confirm;
            pair(_signUpPass, _confirm);
            auto *note = new QHBoxLayout;
            note->setSpacing(6);
            _noteIcon = new QLabel(_signUpForm);
            note->addWidget(_noteIcon, 0, Qt::AlignTop);
            auto *noteText
                = new QLabel(u"بإنشاء حساب، أنت توافق على شروط الاستخدام وسياسة الخصوصية"_s, _signUpForm);
            noteText->setObjectName(u"note"_s);
            noteText->setWordWrap(true);
            note->addWidget(noteText, 1);
            f->addLayout(note);
        }
        column->addWidget(_signUpForm);

        {
            QVBoxLayout *f = newForm(_forgotForm, u"forgotForm"_s, 16);
            auto *box = new QFrame(_forgotForm);
            box->setObjectName(u"infoBox"_s);
            box->setAttribute(Qt::WA_StyledBackground);
            auto *b = new QHBoxLayout(box);
            b->setContentsMargins(14, 12, 14, 12);
            b->setSpacing(10);
            _infoIcon = new QLabel(box);
            b->addWidget(_infoIcon, 0, Qt::AlignTop);
            auto *text = new QLabel(u"سيتم إرسال رابط إعادة تعيين كلمة المرور إلى بريدك الإلكتروني"_s, box);
            text->setObjectName(u"infoText"_s);
            text->setWordWrap(true);
            b->addWidget(text, 1);
            f->addWidget(box);
            f->addWidget(emailField(_forgotForm));
        }
        column->addWidget(_forgotForm);
        column->addSpacing(20);

        // The button and the links below lie outside the three forms. One button serves all modes:
        // updateMode changes its text, and _submitForm picks the request.
        _submit = new QPushButton(content);
        _submit->setObjectName(u"submit"_s);
        _submit->setFixedHeight(54);
        _submit->setCursor(Qt::PointingHandCursor);
        _submit->setAutoDefault(false);
        connect(_submit, &QPushButton::clicked, this, [this] { _submitForm(); });
        column->addWidget(_submit);
        column->addSpacing(12);

        // Bottom links, centred under the button.
        _backLink = textButton(u"backLink"_s, u"العودة لتسجيل الدخول"_s, content);
        // Sets _isLogin as well, so the way back always ends at sign-in and never at sign-up.
        connect(_backLink, &QPushButton::clicked, this, [this] { _switchMode(false, true); });
        column->addWidget(_backLink, 0, Qt::AlignHCenter);
        _toSignUpRow = linkRow(u"ليس لديك حساب؟ "_s, u"toSignUp"_s, u"سجّل الآن"_s, content);
        column->addWidget(_toSignUpRow, 0, Qt::AlignHCenter);
        _toSignInRow = linkRow(u"لديك حساب بالفعل؟ "_s, u"toSignIn"_s, u"تسجيل الدخول"_s, content);
        column->addWidget(_toSignInRow, 0, Qt::AlignHCenter);
        column->addStretch();
    }

    // Makes a field and lists it for restyle. A field left out of _fields would miss its margins
    // and colours, and a later change of theme.
    AuthField *field(const QString &icon, const QString &label, TextField *f, QWidget *parent)
    {
        auto *w = new AuthField(icon, label, f, parent);
        _fields << w;
        return w;
    }

    // Each form has its own e-mail widget, but all are bound to the same holder field, so they
    // stand for one address.
    AuthField *emailField(QWidget *parent)
    {
        auto *w = field(u"email"_s, u"البريد الإلكتروني"_s, &_cubit->emailController, parent);
        w->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        return w;
    }

    QPushButton *textButton(const QString &name, const QString &text, QWidget *parent)
    {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(name);
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        // Matched by the [link="true"] selector in restyle. A style sheet does not notice a later
        // change of such a property by itself, so it is set while the button is being made.
        b->setProperty("link", true);
        return b;
    }

    QWidget *linkRow(const QString &lead, const QString &name, const QString &link, QWidget *parent)
    {
        auto *w = new QWidget(parent);
        auto *r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(0);
        auto *text = new QLabel(lead, w);
        text->setObjectName(u"secondaryText"_s);
        r->addWidget(text);
        auto *b = new QPushButton(link, w);
        b->setObjectName(name);
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("accent", true);
        // Both rows share this handler. The flag is read at the click, so it leads from sign-in to
        // sign-up and from sign-up to sign-in, depending on which row is showing.
        connect(b, &QPushButton::clicked, this, [this] { _switchMode(false, !_isLogin); });
        r->addWidget(b);
        return w;
    }

    enum class Mode { signIn, signUp, forgot };
    // The reset flag wins over the login flag: with both set, the mode is forgot.
    Mode mode() const { return _isForgot ? Mode::forgot : _isLogin ? Mode::signIn : Mode::signUp; }

    // What the header and the submit button show in each mode.
    struct ModeTexts
    {
        QString headerIcon;
        QString title;
        QString subtitle;
        QString submit;
        QString submitIcon;
    };
    static ModeTexts modeTexts(Mode m)
    {
        switch (m) {
        case Mode::signIn:
            return {u"login"_s, u"مرحباً بعودتك 👋"_s, u"سجّل دخولك للمتابعة إلى لوحة التحكم"_s,
                    u"تسجيل الدخول"_s, u"login"_s};
        case Mode::signUp:
            return {u"person_add"_s, u"إنشاء حساب جديد"_s, u"أنشئ متجرك وابدأ الإدارة الآن"_s,
                    u"إنشاء الحساب"_s, u"person_add"_s};
        case Mode::forgot:
            // The texts of this mode are returned after the switch, so each path through the
            // function ends in a value.
            break;
        }
        return {u"lock_reset"_s, u"استعادة كلمة المرور"_s,
                u"أدخل بريدك الإلكتروني وسنرسل لك رابط الاستعادة"_s, u"إرسال رابط الاستعادة"_s, u"send"_s};
    }

    // Changes the mode and replays the entrance. Without toLogin, _isLogin keeps its value.
    void _switchMode(bool forgot, std::optional<bool> toLogin = std::nullopt)
    {
        // Starting an animation that is already running does nothing, so it is stopped first.
        // Progress 0 then hides the form side while the forms are swapped, and the new one fades
        // in from the beginning.
        _animCtrl->stop();
        _entrance->setProgress(0);
        _isForgot = forgot;
        if (toLogin)
            _isLogin = *toLogin;
        updateMode();
        _animCtrl->start();
    }

    // Passes no values along: the cubit already holds the typed text through the bound fields.
    void _submitForm()
    {
        switch (mode()) {
        case Mode::forgot:
            _cubit->resetPassword();
            return;
        case Mode::signIn:
            _cubit->loginUser();
            return;
        case Mode::signUp:
            // As typed, nothing trimmed.
            if (_cubit->passwordController.text() != _cubit->confirmPasswordController.text()) {
                // Nothing is sent and the entries stay as they are. Since the texts are compared
                // exactly, "abc" and "abc " already count as different.
                _showSnack(u"كلمة المرور غير متطابقة"_s, false);
                return;
            }
            _cubit->createUser();
            return;
        }
    }

    void _showSnack(const QString &message, bool success)
    {
        MessageBar::showInWindow(this, message, success);
    }

    void flipPassword()
    {
        _obscurePass = !_obscurePass;
        applyHidden();
    }

    // Brings the password fields in line with the flags. The sign-in and sign-up passwords share
    // one flag, as they share one text, so a password made visible in one form is visible in the
    // other too.
    void applyHidden()
    {
        _signInPass->setObscured(_obscurePass);
        _signUpPass->setObscured(_obscurePass);
        _confirm->setObscured(_obscureConfirm);
    }

    // Has to run after a change to either mode flag, since nothing else derives the visible
    // widgets from them. It touches all three forms, so it does not matter which mode was showing
    // before.
    void updateMode()
    {
        const Mode m = mode();
        _signInForm->setVisible(m == Mode::signIn);
        _signUpForm->setVisible(m == Mode::signUp);
        _forgotForm->setVisible(m == Mode::forgot);
        _backLink->setVisible(m == Mode::forgot);
        _toSignUpRow->setVisible(m == Mode::signIn);
        _toSignInRow->setVisible(m == Mode::signUp);
        const ModeTexts texts = modeTexts(m);
        _headerIconName = texts.headerIcon;
        _title->setText(texts.title);
        _subtitle->setText(texts.subtitle);
        _submit->setText(texts.submit);
        // Only the name is stored here. Drawing is left to render at the end, because a running
        // request shows the spinner in this place instead.
        _submitIconName = texts.submitIcon;
        // Redrawn because the name has changed; restyle draws it again from the same name when the
        // colours change.
        _headerIcon->setPixmap(Icons::material(_headerIconName, GlobalColors::primary, 30));
        applyHidden();
        render();
    }

    // The submit button follows the holder's state.
    void render()
    {
        // States other than loading bring the button back, so the user can try again after an
        // error.
        const bool loading = _cubit->is<AuthLoading>();
        // Disabled while a request runs, so a second click cannot start another one.
        _submit->setEnabled(!loading);
        if (loading) {
            _submit->setIconSize(QSize(28, 18));
            _submit->setIcon(Icons::beforeText(Icons::spinner(_spinStep * 30)));
            // render can run again during a request, for example on a change of mode. Starting an
            // active timer anew would put off its next tick, so it is left running.
            if (!_spinTimer->isActive())
                _spinTimer->start();
        } else {
            _spinTimer->stop();
            _submit->setIconSize(QSize(30, 20));
            _submit->setIcon(Icons::beforeText(Icons::material(_submitIconName, Qt::white, 20)));
        }
    }

    // What each new state of the holder brings: the button, the message bar, the next screen.
    void onState()
    {
        render();
        // A copy, so the error and success pointers below stay valid even if the holder moves on
        // to another state meanwhile.
        const AuthCubit::State state = _cubit->state();
        // States that are neither an error nor a success need nothing beyond the button.
        if (const auto *error = std::get_if<AuthError>(&state)) {
            _showSnack(error->message, false);
        } else if (const auto *success = std::get_if<AuthSuccess>(&state)) {
            _showSnack(success->message, true);
            if (success->navigate) {
                // On the next turn of the event loop: by then the holder has started storing the
                // token, which the splash screen reads.
                QTimer::singleShot(0, this, [this] {
                    // The view is the timer's context object, so this call is dropped if the view
                    // is destroyed before the next turn.
                    AppNavigator::pushR(this, createSplashScreen(AppNavigator::host(this)),
                                        NavigatorAnimation::slideAnimation);
                });
            } else if (_isForgot) {
                // A success that does not navigate closes the reset form and returns to sign-in.
                // In the other two modes the form stays where it is.
                _switchMode(false, true);
            }
        }
    }

    // Applies the current theme to the page: first the shared sheet, then the parts that build
    // their own sheets, and last the pictures, whose colours a sheet cannot reach.
    void restyle()
    {
        const QString primary = css(GlobalColors::primary);
        // The nine colours replace %1 to %9 by number and not by where they appear: %9, the scroll
        // handle, comes first in the text but last in the arguments. Moving an argument recolours
        // other rules.
        setStyleSheet(
            u"QWidget#formContent { background: transparent; }"
            "QScrollArea#formScroll { background: transparent; }"
            "QScrollArea#formScroll > QWidget > QWidget { background: transparent; }"
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 0; }"
            "QScrollBar::handle:vertical { background: %9; border-radius: 4px; min-height: 32px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"
            "QLabel { background: transparent; }"
            "QLabel#title { color: %1; font-size: 28px; font-weight: bold; }"
            "QLabel#subtitle, QLabel#secondaryText { color: %2; font-size: 14px; }"
            "QLabel#note { color: %2; font-size: 12px; }"
            "QLabel#infoText { color: %1; font-size: 13px; }"
            "QFrame#headerTile { background: %3; border-radius: 16px; }"
            "QFrame#infoBox { background: %4; border: 1px solid %5; border-radius: 12px; }"
            "QPushButton#submit { background: %6; color: white; border: none; border-radius: 14px;"
            " font-size: 16px; font-weight: bold; padding: 0 16px; }"
            "QPushButton#submit:hover { background: %7; }"
            "QPushButton#submit:disabled { background: %8; color: white; }"
            "QPushButton[link=\"true\"] { color: %6; background: transparent; border: none; font-size: 13px;"
            " padding: 4px 6px; }"
            "QPushButton[accent=\"true\"] { color: %6; background: transparent; border: none; font-size: "
            "14px;"
            " font-weight: bold; padding: 4px 2px; }"_s.arg(
                css(GlobalColors::textPrimary(this)), css(GlobalColors::textSecondary(this)),
                css(GlobalColors::withOpacity(GlobalColors::primary, 0.15)),
                css(GlobalColors::withOpacity(GlobalColors::info, 0.1)),
                css(GlobalColors::withOpacity(GlobalColors::info, 0.3)), primary,
                css(GlobalColors::primaryLight), css(GlobalColors::withOpacity(GlobalColors::primary, 0.6)),
                css(GlobalColors::border(this))));
        // Reading through a const view keeps the loop from detaching, and so copying, the list.
        for (AuthField *f : std::as_const(_fields))
            f->restyle();
        _brand->restyle();
        // The header, back, note and info icons are drawn in a fixed colour and have to be made
        // again. The submit icon is left out because render draws it white in any theme.
        _headerIcon->setPixmap(Icons::material(_headerIconName, GlobalColors::primary, 30));
        _backLink->setIcon(Icons::materialIcon(u"arrow_forward"_s, GlobalColors::primary, 18));
        _noteIcon->setPixmap(Icons::material(u"info_outline"_s, GlobalColors::textSecondary(this), 16));
        _infoIcon->setPixmap(Icons::material(u"info_outline"_s, GlobalColors::info, 20));
        // FormSide fills its surface and rule in its own paintEvent, so it needs a repaint and not
        // a sheet.
        _formSide->update();
    }

    AuthCubit *_cubit;
    // Together with _isForgot this gives the mode; the page opens on sign-in. It keeps its value
    // while the reset form shows.
    bool _isLogin = true;
    bool _isForgot = false;
    bool _obscurePass = true;
    bool _obscureConfirm = true;
    QVariantAnimation *_animCtrl = nullptr;
    QTimer *_spinTimer = nullptr;
    // Not set back between requests; render draws from it too, so a redraw during a request keeps
    // the spinner at its current step.
    int _spinStep = 0;
    QString _headerIconName;
    QString _submitIconName;

    BrandPanel *_brand = nullptr;
    FormSide *_formSide = nullptr;
    EntranceBox *_entrance = nullptr;
    QFrame *_headerTile = nullptr;
    QLabel *_headerIcon = nullptr;
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    QWidget *_signInForm = nullptr;
    QWidget *_signUpForm = nullptr;
    QWidget *_forgotForm = nullptr;
    AuthField *_signInPass = nullptr;
    AuthField *_signUpPass = nullptr;
    AuthField *_confirm = nullptr;
    // The fields of all three forms, ten in total: two for sign-in, seven for sign-up and one for
    // the reset.
    QList<AuthField *> _fields;
    QLabel *_noteIcon = nullptr;
    QLabel *_infoIcon = nullptr;
    QPushButton *_submit = nullptr;
    QPushButton *_backLink = nullptr;
    QWidget *_toSignUpRow = nullptr;
    QWidget *_toSignInRow = nullptr;
};

AuthScreen::AuthScreen(QWidget *parent)
    : QWidget(parent)
    , m_skeleton(this, m_body)
{
    setObjectName(u"authScreen"_s);
    // Child widgets inherit the direction, so rows start at the right: the brand panel lies on the
    // right of the form, and field icons lead from the right.
    setLayoutDirection(Qt::RightToLeft);
    // A subclass of QWidget does not paint a style sheet background by itself; this attribute
    // makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    // The view makes the holder at its first look-up; nothing is fetched.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new AuthView(this);
    layout->addWidget(m_body);
    // The rule names this widget's object name, so the background is not handed down to the
    // children.
    GlobalColors::watch(this, [this] {
        setStyleSheet(u"QWidget#authScreen { background: %1; }"_s.arg(css(GlobalColors::bg(this))));
    });
}
