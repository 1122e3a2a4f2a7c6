#include "fuzz/entries/fuzz_entries.h"

#include "services/apis/request_frame.h"

#include <QByteArray>

#include <stdexcept>

namespace FuzzEntries {

// Input: one byte for the endpoint (the high bit adds a reader that fails on anything but an
// object), two bytes of status (0 to 999), the content type up to the first line break, then the
// body bytes.
void frameReply(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return;
    const auto count = static_cast<unsigned>(EndpointId::Count);
    const auto endpoint = static_cast<EndpointId>((data[0] & 0x7fu) % count);
    const bool withReader = (data[0] & 0x80u) != 0;
    const int status = ((data[1] << 8) | data[2]) % 1000;

    const QByteArray rest(reinterpret_cast<const char *>(data + 3), static_cast<qsizetype>(size - 3));
    const qsizetype lineBreak = rest.indexOf('\n');
    const QByteArray contentType = lineBreak < 0 ? rest : rest.left(lineBreak);
    const QByteArray body = lineBreak < 0 ? QByteArray() : rest.mid(lineBreak + 1);

    RequestFrame::ReplyReader reader;
    if (withReader) {
        reader = [](const Json &json) {
            if (!json.is_object())
                throw std::runtime_error("not an object");
        };
    }
    const ServiceResult result = RequestFrame::decodeReply(endpoint, status, contentType, body, reader);
    result.failureText();
    result.equalsError();
    result.successIsFalse();
    result.message();
}

} // namespace FuzzEntries
