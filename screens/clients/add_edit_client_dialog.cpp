/*
 * Builds the client and supplier form and follows one save through the cubit. The inputs are bound
 * straight to the cubit's text controllers, so save() passes on only the record's id and the two
 * mode flags. The cubit answers through its changed signal: renderSave() turns ClientsLoading into
 * a disabled button with a spinner, and the handler closes the dialog on success or shows the
 * message on failure. m_saving marks a save started here, because the cubit's state can also
 * change for other reasons. A null cubit gives an unbound form whose save does nothing.
 */
#include "screens/clients/add_edit_client_dialog.h"

#include "blocs/clients_bloc/clients_cubit.h"
#include "components/general/accessibility.h"
#include "components/general/captioned_edit.h"
#include "components/general/css.h"
#include "components/general/dialog_fit.h"
#include "components/general/field_binding.h"
#include "components/general/icons.h"
#include "components/general/plain_label.h"
#include "src/app_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

QString AddEditClientDialog::titleFor(bool edit, bool supplier)
{
    if (edit)
        return supplier ? u"تعديل مورد"_s : u"تعديل عميل"_s;
    return supplier ? u"إضافة مورد"_s : u"إضافة عميل"_s;
}

// The record is kept for its id, which save() needs; its name, phones and other values are not
// copied into the fields here. Edit mode comes from the edit flag alone, not from whether a record
// was passed.
AddEditClientDialog::AddEditClientDialog(QWidget *context, ClientsCubit *cubit, bool edit, bool supplier,
                                         std::optional<Client> record, Refusals refusals)
    : AppDialog(context, true)
    , isEdit(edit)
    , isSupplier(supplier)
    , client(std::move(record))
    , m_cubit(cubit)
{
    setObjectName(u"addEditClientDialog"_s);
    // Must come before addTitleWithTile() below, which takes its text from windowTitle().
    setWindowTitle(titleFor(isEdit, isSupplier));
    // 480 px of form inside the card's margins.
    card()->setMaximumWidth(528);
    card()->setFixedWidth(528);
    // An edit never sends a balance typed earlier for another record.
    if (m_cubit)
        m_cubit->balanceController.clear();

    addTitleWithTile(isEdit ? u"edit"_s : u"person_add"_s, windowTitle());
    QVBoxLayout *column = addScrollingForm(12);
    m_scroll = formScroll();
    QWidget *body = column->parentWidget();

    // Makes one captioned input and registers it. The object name is the key that field() searches
    // by, and the two lists are what render() restyles, so an input made any other way would miss
    // both.
    const auto fieldBox = [this, body](TextField *text, const QString &name, const QString &icon,
                                       const QString &label, bool number) {
        const auto [box, col, caption, input] = captionedEdit(body, label);
        input->setObjectName(name);
        input->setMinimumHeight(42);
        input->addAction(Icons::materialIcon(icon, GlobalColors::primaryLight, 18),
                         QLineEdit::LeadingPosition);
        // Only a hint for on-screen keyboards; it does not stop other characters from being typed
        // or pasted.
        if (number)
            input->setInputMethodHints(Qt::ImhDigitsOnly);
        if (text)
            bindField(input, text);
        m_captions.append(caption);
        m_edits.append(input);
        return box;
    };
    // Equal stretch gives both boxes the same width: in a 480 px row with 12 px between them, 234
    // px each.
    const auto pair = [body](QWidget *first, QWidget *second) {
        auto *row = new QWidget(body);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(first, 1);
        h->addWidget(second, 1);
        return row;
    };
    ClientsCubit *c = m_cubit;
    // C++ does not fix which of the two fieldBox() arguments runs first, so the order inside
    // m_edits must not be relied on; look inputs up by name.
    column->addWidget(
        pair(fieldBox(c ? &c->nameController : nullptr, u"name"_s, u"person"_s, u"الاسم *"_s, false),
             fieldBox(c ? &c->phoneController : nullptr, u"phone"_s, u"phone"_s, u"الهاتف"_s, true)));
    column->addWidget(pair(
        fieldBox(c ? &c->phone2Controller : nullptr, u"phone2"_s, u"phone_android"_s, u"هاتف 2"_s, true),
        fieldBox(c ? &c->emailController : nullptr, u"email"_s, u"email"_s, u"البريد الإلكتروني"_s, false)));
    column->addWidget(
        fieldBox(c ? &c->addressController : nullptr, u"address"_s, u"location_on"_s, u"العنوان"_s, false));
    // In edit mode there is no such input, so field("balance") returns null then.
    if (!isEdit)
        column->addWidget(fieldBox(c ? &c->balanceController : nullptr, u"balance"_s,
                                   u"account_balance_wallet"_s, u"الرصيد الافتراضي"_s, true));
    // Outside the scrolling form, so a refusal always shows.
    m_error = plainLabel(QString(), card());
    m_error->setObjectName(u"saveError"_s);
    m_error->setWordWrap(true);
    m_error->hide();
    if (refusals == Refusals::heardHere)
        Accessibility::markNotice(m_error);
    content()->addWidget(m_error);

    m_cancel = new QPushButton(u"إلغاء"_s, card());
    m_cancel->setObjectName(u"cancelButton"_s);
    m_cancel->setAccessibleName(u"إلغاء"_s);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setMinimumHeight(40);
    m_save = new QPushButton(card());
    m_save->setObjectName(u"saveButton"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setMinimumHeight(40);
    // Keeps the button from shrinking when renderSave() swaps its text for the small spinner.
    m_save->setMinimumWidth(140);
    actions()->addStretch(1);
    actions()->addWidget(m_cancel);
    actions()->addWidget(m_save);
    // Empties the cubit's controllers so the abandoned text does not stay in them. If the cubit is
    // already gone, the dialog just closes.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cubit)
            m_cubit->clearControllers();
        dismiss();
    });
    connect(m_save, &QPushButton::clicked, this, &AddEditClientDialog::save);
    m_spin = new QTimer(this);
    m_spin->setInterval(60);
    // Twelve steps of 30 degrees at 60 ms make one turn in 720 ms; after 330 the angle wraps to 0.
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        m_save->setIcon(QIcon(Icons::spinner(m_spinAngle)));
    });

    if (m_cubit) {
        connect(m_cubit, &ClientsCubit::changed, this, [this] {
            // Only this dialog's own save closes it or shows a refusal.
            if (m_saving && m_cubit->is<ClientsSuccess>()) {
                // Cleared before closing, so a further change while the dialog goes away cannot
                // dismiss it a second time.
                m_saving = false;
                dismiss();
                return;
            }
            if (m_saving && m_cubit->is<ClientsFailure>()) {
                m_error->setText(std::get<ClientsFailure>(m_cubit->state()).message);
                Accessibility::showNotice(m_error);
            }
            // Back at the loaded state the attempt is over, so a later success or failure started
            // elsewhere neither closes this dialog nor writes in its error line.
            if (m_cubit->is<ClientsLoaded>())
                m_saving = false;
            renderSave();
        });
        // Without its cubit the form has nowhere to save. Qt clears the QPointer before it emits
        // destroyed, so m_cubit already reads null here.
        connect(m_cubit, &QObject::destroyed, this, &AppDialog::dismiss);
    }
    // Registered after all the widgets are made, because render() uses them without null checks.
    GlobalColors::watch(card(), [this] { render(); });
    renderSave();
    // Title, actions, the refusal line and the card's margins.
    keepDialogScrollFitted(this, m_scroll, 200);
}

QLineEdit *AddEditClientDialog::field(const QString &name) const
{
    for (QLineEdit *e : m_edits)
        if (e->objectName() == name)
            return e;
    return nullptr;
}

// Does nothing while the cubit is loading, whoever started that, so a second call cannot send the
// form twice.
void AddEditClientDialog::save()
{
    if (!m_cubit || m_cubit->is<ClientsLoading>())
        return;
    // Set before manageClient(), since a change emitted during that call would otherwise not be
    // taken as this dialog's answer.
    m_saving = true;
    m_error->hide();
    m_cubit->manageClient(client ? client->clientId : std::nullopt, isEdit, isSupplier);
}

// Derives the button wholly from the cubit's current state, so it can be called at any time and as
// often as needed.
void AddEditClientDialog::renderSave()
{
    const bool busy = m_cubit && m_cubit->is<ClientsLoading>();
    m_save->setEnabled(!busy);
    const QString label = isEdit ? u"حفظ التعديل"_s : u"إضافة"_s;
    m_save->setText(busy ? QString() : label);
    // The visible text is empty while busy, so the accessible name keeps the action readable for a
    // screen reader.
    m_save->setAccessibleName(label);
    if (busy) {
        m_save->setIcon(QIcon(Icons::spinner(m_spinAngle)));
        m_save->setIconSize(QSize(18, 18));
        m_spin->start();
    } else {
        m_spin->stop();
        m_save->setIcon(QIcon());
    }
}

void AddEditClientDialog::render()
{
    const QColor text = GlobalColors::textPrimary(this), secondary = GlobalColors::textSecondary(this);
    const QColor surface = GlobalColors::surface(this), border = GlobalColors::border(this);
    titleLabel()->setStyleSheet(u"color:%1;font-size:18px;font-weight:700;"_s.arg(css(text)));
    titleTile()->setStyleSheet(u"#titleTile{background:%1;border-radius:10px;}"_s.arg(
        css(GlobalColors::withOpacity(GlobalColors::primary, 0.15))));
    m_scroll->setStyleSheet(dialogScrollSheet(border));
    for (QLabel *caption : std::as_const(m_captions))
        caption->setStyleSheet(u"color:%1;font-size:12px;font-weight:700;"_s.arg(css(secondary)));
    for (QLineEdit *e : std::as_const(m_edits))
        e->setStyleSheet(
            u"QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:0 10px;"
            u"font-size:14px;} QLineEdit:focus{border:2px solid %4;}"_s.arg(
                css(surface), css(text), css(border), css(GlobalColors::primary)));
    m_error->setStyleSheet(u"color:%1;font-size:12px;font-weight:600;"_s.arg(css(GlobalColors::error)));
    m_cancel->setStyleSheet(
        u"QPushButton{background:transparent;color:%1;border:1px solid %2;border-radius:12px;"
        u"padding:0 22px;font-size:14px;font-weight:600;}"_s.arg(css(secondary), css(border)));
    m_save->setStyleSheet(
        u"QPushButton{background:%1;color:white;border:none;border-radius:12px;padding:0 22px;"
        u"font-size:14px;font-weight:700;} QPushButton:disabled{background:%2;}"_s.arg(
            css(GlobalColors::primary), css(GlobalColors::withOpacity(GlobalColors::primary, 0.6))));
}
