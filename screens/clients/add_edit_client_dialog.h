#pragma once

#include "models/clients_model.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// Adds a client or a supplier: name, two phones, e-mail, address and, when adding, the opening
// balance. Closes itself once the backend has saved the record; a refused save keeps it open.
class AddEditClientDialog : public QDialog
{
    Q_OBJECT
public:
    AddEditClientDialog(bool isEdit, bool isSupplier, std::optional<Client> client, QWidget *parent);

    const bool isEdit;
    const bool isSupplier;
    const std::optional<Client> client;

    QLineEdit *field(const QString &name) const;
    void save();

private:
    QPushButton *m_save;
    bool m_saving = false;
};
