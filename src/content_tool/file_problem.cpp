/*
 * Translates the outcome of reading a content file into one of the tool's messages with its
 * arguments.
 */
#include "content_tool/file_problem.h"

namespace handbook {

std::optional<FileProblem> fileProblem(const ContentFileBytes &read)
{
    switch (read.failure) {
    case ReadFailure::None:
        return std::nullopt;
    case ReadFailure::Missing:
        return FileProblem { true, Message::CannotRead, {} };
    case ReadFailure::Folder:
        return FileProblem { false, Message::IsFolder, {} };
    case ReadFailure::NotRegular:
        return FileProblem { false, Message::NotRegularFile, {} };
    case ReadFailure::TooLarge:
        // Whole megabytes, rounded down: 83,886,079 bytes, one short of 80 MB, give "79".
        return FileProblem { false, Message::TooLarge, { QString::number(read.size / (1024 * 1024)) } };
    case ReadFailure::CannotOpen:
    case ReadFailure::CannotRead:
    case ReadFailure::Stopped:
        break;
    }
    // The three remaining failures share one message and differ only in the system's reason.
    return FileProblem { false, Message::CannotRead, { read.systemReason } };
}

} // namespace handbook
