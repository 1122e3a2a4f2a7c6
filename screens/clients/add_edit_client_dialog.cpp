#include "screens/clients/add_edit_client_dialog.h"

#include "components/general/icons.h"
#include "services/apis/clients_api.h"
#include "src/app_colors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

struct FieldSpec
{
    const char *name;
    QString label;
    QString icon;
    bool number;
};

} // namespace

AddEditClientDialog::AddEditClientDialog(bool edit, bool supplier, std::optional<Client> record, QWidget *parent)
    : QDialog(parent), isEdit(edit), isSupplier(supplier), client(std::move(record))
{
    setObjectName(u"addEditClientDialog"_s);
    setLayoutDirection(Qt::RightToLeft);
    const QString title = isEdit ? (isSupplier ? u"تعديل مورد"_s : u"تعديل عميل"_s)
                                 : (isSupplier ? u"إضافة مورد"_s : u"إضافة عميل"_s);
    setWindowTitle(title);
    const QColor card = GlobalColors::card(parent), surface = GlobalColors::surface(parent);
    const QColor text = GlobalColors::textPrimary(parent), border = GlobalColors::border(parent);
    setStyleSheet(u"QDialog { background: %1; } QLabel { color: %2; }"
                  u"QLineEdit { background: %3; color: %2; border: 1px solid %4; border-radius: 10px; padding: 8px; }"
                  u"QLineEdit:focus { border: 2px solid %5; }"_s.arg(
                      GlobalColors::css(card), GlobalColors::css(text), GlobalColors::css(surface),
                      GlobalColors::css(border), GlobalColors::css(GlobalColors::primary)));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *head = new QHBoxLayout();
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::material(isEdit ? u"edit"_s : u"person_add"_s, GlobalColors::primaryLight, 22));
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setStyleSheet(u"font-size: 17px; font-weight: 700;"_s);
    head->addWidget(icon);
    head->addWidget(titleLabel, 1);
    column->addLayout(head);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    QList<FieldSpec> specs{{"name", u"الاسم *"_s, u"person"_s, false},
                           {"phone", u"الهاتف"_s, u"phone"_s, true},
                           {"phone2", u"هاتف 2"_s, u"phone"_s, true},
                           {"email", u"البريد الإلكتروني"_s, u"email"_s, false},
                           {"address", u"العنوان"_s, u"location_on"_s, false}};
    if (!isEdit)
        specs.append({"balance", u"الرصيد الافتراضي"_s, u"account_balance_wallet"_s, true});
    for (int i = 0; i < specs.size(); ++i) {
        const FieldSpec &f = specs.at(i);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setPlaceholderText(f.label);
        edit->setAccessibleName(f.label);
        edit->setMinimumWidth(220);
        edit->addAction(Icons::materialIcon(f.icon, GlobalColors::textSecondary(parent), 18), QLineEdit::LeadingPosition);
        if (f.number)
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        if (f.name == std::string_view("balance"))
            edit->setText(u"0"_s);
        // Name and phone, second phone and e-mail side by side; the rest on lines of their own.
        const int row = i < 4 ? i / 2 : i - 2;
        const int col = i < 4 ? i % 2 : 0;
        grid->addWidget(edit, row, col, 1, i < 4 ? 1 : 2);
    }
    column->addLayout(grid);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(u"إلغاء"_s, this);
    cancel->setObjectName(u"cancel"_s);
    m_save = new QPushButton(isEdit ? u"حفظ التعديل"_s : u"إضافة"_s, this);
    m_save->setObjectName(u"save"_s);
    m_save->setStyleSheet(u"QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                          u" padding: 8px 22px; font-weight: 700; } QPushButton:disabled { background: %2; }"_s.arg(
                              GlobalColors::css(GlobalColors::primary),
                              GlobalColors::css(GlobalColors::withOpacity(GlobalColors::primary, 0.5))));
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &AddEditClientDialog::save);
}

QLineEdit *AddEditClientDialog::field(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

void AddEditClientDialog::save()
{
    if (m_saving)
        return;
    Client record;
    if (client)
        record.clientId = client->clientId;
    const auto text = [this](const char *name) -> std::optional<QString> {
        const QLineEdit *e = field(QString::fromLatin1(name));
        return e ? std::optional<QString>(e->text().trimmed()) : std::nullopt;
    };
    record.clientName = text("name");
    record.clientPhone = text("phone");
    record.clientPhone2 = text("phone2");
    record.clientEmail = text("email");
    record.clientAddress = text("address");
    record.clientType = isSupplier ? u"supplier"_s : u"client"_s;
    const QString balance = text("balance").value_or(u"0"_s);
    m_saving = true;
    m_save->setEnabled(false);
    QPointer<AddEditClientDialog> self(this);
    [](QPointer<AddEditClientDialog> self, QString balance, Client record, bool edit) -> QCoro::Task<> {
        ServiceResult reply;
        try {
            reply = co_await ClientsApi().manageClients(balance, record, edit);
        } catch (const std::exception &) {
            reply = ServiceResult::failure(u"error"_s);
        }
        if (!self)
            co_return;
        self->m_saving = false;
        self->m_save->setEnabled(true);
        const bool saved = reply.hasValue() && reply.json().is_object()
            && reply.json().value("success", Json()) == Json(true);
        if (saved)
            self->accept();
    }(self, balance, record, isEdit);
}
