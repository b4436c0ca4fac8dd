/*
 * Turns an errno value into a fixed sentence in Russian or English. The wording comes from a table
 * in this code rather than from the system's own message function, and a number the table lacks
 * still gives a message that carries its value.
 */
#include "core/system_reason.h"

#include <cerrno>
#include <iterator>

namespace handbook {

namespace {

// One table row. Both wordings must be filled in: a view left out of an initializer would be null,
// and the reader would get an empty message instead of the numbered fallback.
struct Reason
{
    int error;
    QStringView russian;
    QStringView english;
};

// What opening and reading a file can fail with. ENXIO is what the file readers report for a
// FIFO, a device or a socket, so it is worded for them.
const Reason kReasons[] = {
    { ENOENT, u"Нет такого файла или каталога", u"No such file or directory" },
    { ENOTDIR, u"Часть пути не является каталогом", u"Not a directory" },
    { EISDIR, u"Это каталог, а не файл", u"Is a directory" },
    { ENXIO, u"Это не обычный файл, а канал, устройство или сокет",
        u"Not a regular file but a pipe, a device or a socket" },
    { EACCES, u"Отказано в доступе", u"Permission denied" },
    { EPERM, u"Операция не разрешена", u"Operation not permitted" },
    { ELOOP, u"Слишком много уровней символьных ссылок", u"Too many levels of symbolic links" },
    { ENAMETOOLONG, u"Слишком длинное имя файла", u"File name too long" },
    { EIO, u"Ошибка ввода-вывода", u"Input/output error" },
    { EMFILE, u"Слишком много открытых файлов", u"Too many open files" },
    { ENFILE, u"Слишком много открытых файлов в системе", u"Too many open files in system" },
    { ENOMEM, u"Недостаточно памяти", u"Cannot allocate memory" },
    { EOVERFLOW, u"Файл слишком велик", u"File too large" },
    { EFBIG, u"Файл слишком велик", u"File too large" },
    { EINVAL, u"Недопустимый аргумент", u"Invalid argument" },
    { EAGAIN, u"Ресурс временно недоступен", u"Resource temporarily unavailable" },
    { EBUSY, u"Устройство или ресурс заняты", u"Device or resource busy" },
    { EINTR, u"Системный вызов прерван", u"Interrupted system call" },
    { EBADF, u"Неверный дескриптор файла", u"Bad file descriptor" },
    { ENODEV, u"Нет такого устройства", u"No such device" },
    { ESTALE, u"Устаревший дескриптор файла (сетевой диск)", u"Stale file handle" },
    { ETIMEDOUT, u"Время ожидания истекло", u"Connection timed out" },
};

} // namespace

QString systemReason(int error, ReasonLanguage language)
{
    const bool english = language == ReasonLanguage::English;
    // The first row with the number wins, so a second row for the same value would never be used.
    // Different numbers may share a wording, as EOVERFLOW and EFBIG do.
    for (const Reason &reason : kReasons) {
        if (reason.error == error)
            return (english ? reason.english : reason.russian).toString();
    }
    // For example, 9999 in English gives "System error 9999".
    return (english ? QStringLiteral("System error %1") : QStringLiteral("Системная ошибка %1")).arg(error);
}

} // namespace handbook
