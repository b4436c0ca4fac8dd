#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace handbook {

// The files of one skin, read by name: the entries of a packed skin ("Wood.asz", a ZIP archive)
// or the files of an unpacked skin folder ("Wood/"). Every read is bounded: a file larger than
// the limit given, or than the archive header claimed, is an error, never a large allocation, so
// a damaged or hostile skin costs no more memory than the limits allow.
class SkinFiles
{
public:
    // No single file of a skin may be larger; the whole skin may read no more than kTotalLimit.
    static constexpr qint64 kEntryLimit = 4 * 1024 * 1024;
    static constexpr qint64 kTotalLimit = 32 * 1024 * 1024;
    // A packed skin file is read whole before it is opened as an archive.
    static constexpr qint64 kPackedLimit = 32 * 1024 * 1024;
    static constexpr qint64 kMaxEntries = 1000;

    virtual ~SkinFiles() = default;

    // Opens "N.asz". Throws SkinError when it is not a regular file, is too large or is not a ZIP
    // archive that can be read.
    static std::unique_ptr<SkinFiles> openPacked(const QString &path);
    // A packed skin already in memory; `label` names it in messages.
    static std::unique_ptr<SkinFiles> openPackedBytes(QByteArray bytes, const QString &label);
    // Opens the folder "N" (files inside are read on demand).
    static std::unique_ptr<SkinFiles> openFolder(const QString &path);

    // Whether a file of that name exists in the skin. `name` is relative, with '/' separators.
    virtual bool contains(const QString &name) const = 0;
    // The bytes of a file, at most `limit` (and kEntryLimit) bytes. Throws SkinError naming the
    // skin and the file when it is missing, larger, or cannot be read.
    virtual QByteArray read(const QString &name, qint64 limit = kEntryLimit) = 0;

    // What messages call this skin: the path of the packed file or of the folder.
    const QString &label() const { return m_label; }
    // What messages call a file of this skin: "<file>.asz: <entry>" or "<folder>/<file>".
    virtual QString labelOf(const QString &name) const = 0;

    // Whether `name` is a plain relative path inside the skin: not empty, no absolute path, no
    // "." or ".." component, no backslash, no drive letter.
    static bool isPlainName(const QString &name);

protected:
    explicit SkinFiles(QString label)
        : m_label(std::move(label))
    { }
    // Charges `bytes` to the skin's total; throws when the total would pass kTotalLimit.
    void charge(qint64 bytes, const QString &name);

private:
    QString m_label;
    qint64 m_totalRead = 0;
};

} // namespace handbook
