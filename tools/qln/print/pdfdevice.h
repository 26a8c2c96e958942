// The device Qt's PDF writer writes to: the bytes go, gathered into large
// writes, into a replacement of the PDF file, which is put in place only when
// the whole document is there. A failed write is kept, not thrown through
// Qt's frames, and thrown again by Finish.
#pragma once

#include "platform/files.h"

#include <QIODevice>

#include <exception>
#include <string>

namespace qln {

class PdfDevice : public QIODevice {
public:
    explicit PdfDevice(platform::FileReplacement& out);
    bool isSequential() const override { return true; }
    // Writes what is gathered; throws the first failure of any write, as it was
    // thrown.
    void Finish();

protected:
    qint64 readData(char* data, qint64 n) override;
    qint64 writeData(const char* data, qint64 n) override;

private:
    void Flush();

    platform::FileReplacement& out_;
    std::string gathered_;
    std::exception_ptr failure_;
};

} // namespace qln
