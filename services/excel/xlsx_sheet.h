#pragma once

#include "services/large_buffer.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <variant>

// One cell of a worksheet: a text or a number.
using XlsxCell = std::variant<QString, double>;
using XlsxRow = QList<XlsxCell>;

// An array of plain values in one block that grows in place where it can (a large block is
// remapped, not copied) and asks for huge pages once it is large. Its new room is left unwritten.
template<class T> class XlsxBlock
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    XlsxBlock() = default;
    XlsxBlock(const XlsxBlock &) = delete;
    XlsxBlock &operator=(const XlsxBlock &) = delete;
    ~XlsxBlock() { LargeBuffer::release(_data, _capacity * sizeof(T)); }

    std::size_t size() const { return _size; }
    const T *data() const { return _data; }
    T *data() { return _data; }
    const T &operator[](std::size_t i) const { return _data[i]; }
    T &operator[](std::size_t i) { return _data[i]; }

    // Room for n more values after the last one; commit what was written.
    T *room(std::size_t n)
    {
        if (n > _capacity - _size)
            grow(n);
        return _data + _size;
    }
    void commit(std::size_t n) { _size += n; }
    // Room for n values in all, taken at once: a large block is then backed by huge pages from
    // its first write. Only address space until written.
    void reserve(std::size_t n)
    {
        if (n > _capacity)
            grow(n - _size);
    }
    void append(const T &value)
    {
        *room(1) = value;
        ++_size;
    }
    void truncate(std::size_t n) { _size = n < _size ? n : _size; }

private:
    // Whole pages, at least 64 kB, doubling.
    void grow(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T) / 4 - _size)
            throw std::bad_alloc();
        constexpr std::size_t page = 4096;
        const std::size_t least = (std::size_t(64) << 10) / sizeof(T);
        std::size_t bytes = std::max(std::max(_capacity * 2, _size + n), least) * sizeof(T);
        bytes = (bytes + page - 1) / page * page;
        _data = static_cast<T *>(LargeBuffer::resize(_data, _capacity * sizeof(T), bytes));
        _capacity = bytes / sizeof(T);
    }

    T *_data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
};

// The rows of one worksheet. Texts live in one block of UTF-16 and the cells in another, so a
// sheet of a million cells is a few allocations instead of one per text and one per row, and
// copies share the blocks.
class XlsxSheet
{
public:
    XlsxSheet();
    static XlsxSheet fromRows(const QList<XlsxRow> &rows);

    qsizetype rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    // The row's cells, the empty ones before its last cell included.
    qsizetype columnCount(qsizetype row) const;
    // Past the row's end a cell is an empty text.
    bool isNumber(qsizetype row, qsizetype column) const;
    double number(qsizetype row, qsizetype column) const; // 0 for a text
    QStringView text(qsizetype row, qsizetype column) const; // empty for a number
    XlsxCell cell(qsizetype row, qsizetype column) const;
    XlsxRow row(qsizetype row) const;
    QList<XlsxRow> rows() const;

    // What the reader builds the sheet from.
    struct Cell
    {
        double number;
        quint32 offset; // of the text in `texts`
        quint32 length; // numberMark for a number
    };
    static constexpr quint32 numberMark = 0xFFFFFFFF;
    struct Data
    {
        XlsxBlock<char16_t> texts;
        XlsxBlock<Cell> cells;
        XlsxBlock<quint32> rowEnds; // the index after each row's last cell
    };
    explicit XlsxSheet(std::shared_ptr<const Data> data);

private:
    const Cell *find(qsizetype row, qsizetype column) const;

    std::shared_ptr<const Data> _d;
};
