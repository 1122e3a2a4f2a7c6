#pragma once

#include "components/general/app_dialog.h"
#include "models/clients_model.h"

#include <QPointer>

#include <optional>

class ClientsCubit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;

// Adds a client or a supplier, or edits one: the fields of a ClientsCubit (name, two phones,
// e-mail, address and, when adding, the opening balance), saved through its manageClient. Closes
// itself once its save succeeded; a refused or failed save keeps it open with what was typed and
// shows why. The balance field is emptied at every opening. A tap outside closes it as it is.
class AddEditClientDialog : public AppDialog
{
    Q_OBJECT
public:
    // Who says why a save was refused to a screen reader: the dialog's own line, or the page that
    // opened it, whose message bar shows the holder's messages (the line is then not heard as well).
    enum class Refusals { heardHere, heardFromPage };

    AddEditClientDialog(QWidget *context, ClientsCubit *cubit, bool isEdit, bool isSupplier,
                        std::optional<Client> client, Refusals refusals = Refusals::heardHere);

    const bool isEdit;
    const bool isSupplier;
    const std::optional<Client> client;

    // "إضافة عميل", "إضافة مورد", "تعديل عميل" or "تعديل مورد".
    static QString titleFor(bool isEdit, bool isSupplier);

    // By object name: "name", "phone", "phone2", "email", "address", "balance" (when adding).
    QLineEdit *field(const QString &name) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Why the last save was refused; hidden until then.
    QLabel *errorLabel() const { return m_error; }

    void save();

private:
    void render();
    void renderSave();

    QPointer<ClientsCubit> m_cubit;
    bool m_saving = false;
    QScrollArea *m_scroll;
    QList<QLabel *> m_captions;
    QList<QLineEdit *> m_edits;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
    QTimer *m_spin;
    int m_spinAngle = 0;
};
