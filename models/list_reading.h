#pragma once

#include "models/shared_list.h"
#include "services/apis/service_result.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

// A large list reply (the catalogue, the transactions) as read beside the decoding of its reply,
// off the user-interface thread: the reply's record and its list as a shared list with its keys.
// Model reads the reply (fromJson, and fromUtf8 straight from its bytes); List is its list member.
template<class Model, class Record, class Keys, std::optional<QList<Record>> Model::*List> struct ListReading
{
    // None when the reply could not be read into records. Its list is in list (so that the
    // records have one owner, which frees them off the user-interface thread): none here.
    std::optional<Model> model;
    // Why it could not.
    QString error;
    // Null when the reply has no list.
    SharedList<Record, Keys> list;

    // The reading of a decoded reply; never throws.
    static ListReading read(const Json &reply)
    {
        ListReading reading;
        try {
            reading.model = Model::fromJson(reply);
        } catch (const std::exception &e) {
            reading.error = QString::fromUtf8(e.what());
            return reading;
        }
        reading.takeList();
        return reading;
    }
    // From the reply's bytes, or none as Model::fromUtf8.
    static std::optional<std::pair<Json, ListReading>> read(const QByteArray &utf8)
    {
        auto read = Model::fromUtf8(utf8);
        if (!read)
            return std::nullopt;
        ListReading reading;
        reading.model = std::move(read->second);
        reading.takeList();
        return std::pair {std::move(read->first), std::move(reading)};
    }

    // The model with its list back, sharing the records with list.
    Model whole() const
    {
        Model out = *model;
        if (!list.isNull())
            out.*List = list.records();
        return out;
    }

private:
    void takeList()
    {
        std::optional<QList<Record>> &records = (*model).*List;
        if (records)
            list = SharedList<Record, Keys>::of(std::move(*records));
        records.reset();
    }
};
