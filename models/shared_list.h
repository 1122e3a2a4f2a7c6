#pragma once

#include <QList>

#include <iterator>
#include <memory>
#include <utility>

// A fetched list as holders, pages and rows share it: records that never change, with what was
// worked out for them once (Keys: their search keys and orders). A record taken from it stays valid
// while a handle is held; the list goes with its last handle, and a large one is freed on a worker
// thread (freeing 100,000 records takes tens of milliseconds). Handles are used on one thread.
namespace SharedListRelease {

// Lists longer than this are freed off the user-interface thread.
constexpr qsizetype offThreadFrom = 1000;
// Runs drop(held) on a worker thread when called on the application's thread while it runs, else
// at once.
void later(void (*drop)(const void *), const void *held);

} // namespace SharedListRelease

template<class Record, class Keys> class SharedList
{
public:
    using value_type = Record;

    // The null handle: no list; it reads as an empty one.
    SharedList() = default;
    // keys must be those of records.
    SharedList(QList<Record> records, std::shared_ptr<const Keys> keys)
        : m_held(new Held {std::move(records), std::move(keys)}, &release)
    { }
    // A list with keys made for it now.
    static SharedList of(QList<Record> records)
    {
        auto keys = Keys::of(records);
        return SharedList(std::move(records), std::move(keys));
    }

    bool isNull() const { return !m_held; }
    const QList<Record> &records() const { return m_held ? m_held->records : none(); }
    qsizetype size() const { return records().size(); }
    const Record &at(qsizetype i) const { return records().at(i); }
    // Those of an empty list for the null handle.
    const Keys &keys() const { return m_held && m_held->keys ? *m_held->keys : noKeys(); }

    // Whether list is these records, unchanged: it shares their storage.
    bool holds(const QList<Record> &list) const
    {
        return m_held && list.constData() == records().constData() && list.size() == records().size();
    }
    // The position of record among these records, -1 when it is none of them.
    qsizetype indexOf(const Record *record) const
    {
        const Record *first = records().constData();
        return !records().isEmpty() && record >= first && record < first + size() ? record - first : -1;
    }

    // The same handle: one list.
    friend bool operator==(const SharedList &a, const SharedList &b) { return a.m_held == b.m_held; }

private:
    struct Held
    {
        QList<Record> records;
        std::shared_ptr<const Keys> keys;
    };

    static void release(const Held *held)
    {
        if (held->records.size() > SharedListRelease::offThreadFrom)
            SharedListRelease::later([](const void *p) { delete static_cast<const Held *>(p); }, held);
        else
            delete held;
    }
    static const QList<Record> &none()
    {
        static const QList<Record> empty;
        return empty;
    }
    static const Keys &noKeys()
    {
        static const std::shared_ptr<const Keys> empty = Keys::of(QList<Record>());
        return *empty;
    }

    std::shared_ptr<const Held> m_held;
};

// One record of a shared list, kept valid by the handle beside it.
template<class Record, class Keys> struct SharedRecord
{
    SharedList<Record, Keys> list;
    qsizetype at = -1;

    // The record of list at at, or none.
    static SharedRecord in(const SharedList<Record, Keys> &list, const Record *record)
    {
        const qsizetype i = record ? list.indexOf(record) : -1;
        return i < 0 ? SharedRecord() : SharedRecord {list, i};
    }
    // Null for none.
    const Record *get() const { return at >= 0 ? &list.at(at) : nullptr; }
    const Record &operator*() const { return list.at(at); }
    const Record *operator->() const { return &list.at(at); }
    explicit operator bool() const { return at >= 0; }
};

// Rows over a shared list: the positions of the records shown, in the order shown.
template<class Record, class Keys> class SharedRows
{
public:
    using List = SharedList<Record, Keys>;

    SharedRows() = default;
    SharedRows(List list, QList<qsizetype> positions)
        : m_list(std::move(list))
        , m_positions(std::move(positions))
    { }
    // Every record of list, in its order.
    static SharedRows all(List list)
    {
        QList<qsizetype> positions(list.size());
        for (qsizetype i = 0; i < positions.size(); ++i)
            positions[i] = i;
        return SharedRows(std::move(list), std::move(positions));
    }

    const List &list() const { return m_list; }
    const QList<qsizetype> &positions() const { return m_positions; }
    qsizetype size() const { return m_positions.size(); }
    bool isEmpty() const { return m_positions.isEmpty(); }
    // The record of a row.
    const Record *at(qsizetype row) const { return &m_list.at(m_positions.at(row)); }
    const Record *first() const { return at(0); }
    SharedRecord<Record, Keys> record(qsizetype row) const { return {m_list, m_positions.at(row)}; }
    // The row that shows record, -1 when none does.
    qsizetype rowOf(const Record *record) const
    {
        const qsizetype i = record ? m_list.indexOf(record) : -1;
        return i < 0 ? -1 : m_positions.indexOf(i);
    }

    // The records, row by row.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const Record *;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = const Record *;

        const_iterator() = default;
        const_iterator(const Record *first, const qsizetype *at)
            : m_first(first)
            , m_at(at)
        { }
        const Record *operator*() const { return m_first + *m_at; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }

    private:
        const Record *m_first = nullptr;
        const qsizetype *m_at = nullptr;
    };
    const_iterator begin() const { return {m_list.records().constData(), m_positions.constData()}; }
    const_iterator end() const { return {m_list.records().constData(), m_positions.constData() + size()}; }

    // The same records in the same order.
    friend bool operator==(const SharedRows &a, const SharedRows &b)
    {
        return a.m_list == b.m_list && a.m_positions == b.m_positions;
    }

private:
    List m_list;
    QList<qsizetype> m_positions;
};
