#include "files/UserCsv.h"

#include "files/VisibleText.h"
#include "model/CountedText.h"
#include "model/KeypadCodeDoors.h"
#include "model/SettingsTable.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <csv.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

// Reading uses libcsv (RFC 4180 parsing in strict mode). Its writer quotes every field, so the
// few lines of writing below quote only where RFC 4180 needs it, which keeps "0042" a plain
// cell that reads back as the same text.

namespace {

enum class TColumn { User, Code, Door1, Door2, Name, Note };
constexpr std::array<const char *, 6> ColumnNames{"User", "Code", "Door 1", "Door 2", "Name", "Note"};
constexpr std::array<TOutputMode, 3> Modes{omDisabled, omMomentary, omToggle};

constexpr char Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype BomSize = 3;
// A cell quoted in an error message is cut to this many characters.
constexpr int QuotedCellLength = 40;

std::size_t Column(TColumn column) {
  return static_cast<std::size_t>(column);
}

QByteArray Bytes(const std::string &text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string String(const QByteArray &bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string ThreeDigits(int user) {
  return QByteArray::number(user).rightJustified(3, '0').toStdString();
}

// --- Writing ---

// A spreadsheet runs a cell that begins with one of these as a formula; the usual defence is an
// apostrophe before it, which the spreadsheet shows as text and hides.
constexpr std::string_view FormulaStarts = "=+-@\t\r";
constexpr char TextMark = '\'';

// Whether a text is written after a text mark. A text that begins with a mark of its own gets
// one too when reading would otherwise take its own mark off.
bool NeedsTextMark(std::string_view text) {
  if (text.empty())
    return false;
  if (FormulaStarts.find(text.front()) != std::string_view::npos)
    return true;
  return text.size() > 1 && text.front() == TextMark &&
         (text[1] == TextMark || FormulaStarts.find(text[1]) != std::string_view::npos);
}

QByteArray SpreadsheetSafe(const std::string &text) {
  return NeedsTextMark(text) ? TextMark + Bytes(text) : Bytes(text);
}

// Reading's inverse of SpreadsheetSafe: the mark comes off exactly where writing put one.
std::string WithoutTextMark(std::string text) {
  if (!text.empty() && text.front() == TextMark && NeedsTextMark(std::string_view(text).substr(1)))
    text.erase(0, 1);
  return text;
}

QByteArray Quoted(const QByteArray &cell) {
  static const QByteArray needsQuotes = QByteArrayLiteral(",;\"\r\n");
  if (std::none_of(cell.begin(), cell.end(), [](char c) { return needsQuotes.contains(c); }))
    return cell;
  QByteArray quoted = cell;
  quoted.replace('"', "\"\"");
  return '"' + quoted + '"';
}

QByteArray CsvLine(const std::array<QByteArray, 6> &cells) {
  QByteArray line = Quoted(cells.front());
  for (std::size_t i = 1; i < cells.size(); ++i)
    line += ',' + Quoted(cells[i]);
  return line + "\r\n";
}

QByteArray ModeText(TOutputMode mode) {
  const std::string_view text = OutputModeText(mode);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool IsListed(const TUserCode &user) {
  return !user.Code.empty() || !user.Name.empty() || !user.Note.empty();
}

// --- Reading: the encoding ---

// Whether the bytes are UTF-8, checked a piece at a time so that a large file is not copied
// whole. A piece ends before an ASCII byte, so no character is split between two pieces.
bool IsUtf8(const QByteArray &bytes) {
  constexpr qsizetype PieceSize = 64 * 1024;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = std::min(start + PieceSize, bytes.size());
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80)
      ++end;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString piece = decoder(QByteArrayView(bytes).sliced(start, end - start));
    if (decoder.hasError())
      return false;
    start = end;
  }
  return true;
}

// Windows-1252 is Latin-1 but for 0x80 to 0x9F. Not every Qt build can decode it (without ICU
// it has only the Unicode encodings and Latin-1), so the 32 that differ are here; the five
// bytes the code page leaves unassigned keep their C1 control, as Windows itself decodes them.
constexpr std::array<char16_t, 32> Windows1252From80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QByteArray Utf8FromWindows1252(const QByteArray &bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text[i] = byte >= 0x80 && byte <= 0x9F ? QChar(Windows1252From80[byte - 0x80]) : QChar(byte);
  }
  return text.toUtf8();
}

// The file's text as UTF-8 without a byte-order mark, and the encoding it was found in.
std::pair<QByteArray, TCsvEncoding> DecodedText(const QByteArray &bytes) {
  if (bytes.startsWith(Bom))
    return {bytes.sliced(BomSize), TCsvEncoding::Utf8};
  if (IsUtf8(bytes))
    return {bytes, TCsvEncoding::Utf8};
  return {Utf8FromWindows1252(bytes), TCsvEncoding::Windows1252};
}

// --- Reading: records with the line each begins on ---

struct TRecord {
  int Line = 0;
  std::vector<QByteArray> Cells;
};

using TRecordHandler = std::function<void(const TRecord &)>;

bool IsBlankLine(const char *begin, const char *end) {
  return std::all_of(begin, end, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// libcsv's parser fed one physical line at a time, so that each record knows the line it
// begins on: the first line that is not blank after the previous record ended. Each record goes
// to the handler as it ends and is not kept: a file of millions of lines takes no more memory
// than its longest record.
class TCsvRecords {
public:
  TCsvRecords(char delimiter, TRecordHandler handler) : Handler_(std::move(handler)) {
    csv_init(&Parser_, CSV_STRICT | CSV_STRICT_FINI);
    csv_set_delim(&Parser_, static_cast<unsigned char>(delimiter));
  }
  ~TCsvRecords() { csv_free(&Parser_); }
  TCsvRecords(const TCsvRecords &) = delete;
  TCsvRecords &operator=(const TCsvRecords &) = delete;

  // False when the quoting is broken; FaultLine then says on which line that record began.
  bool Read(const QByteArray &text) {
    qsizetype start = 0;
    while (start < text.size()) {
      qsizetype end = start;
      while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
      if (end < text.size())
        end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
      ++Line_;
      const char *line = text.constData() + start;
      const auto length = static_cast<std::size_t>(end - start);
      if (!Open_ && !IsBlankLine(line, line + length)) {
        Open_ = true;
        RecordLine_ = Line_;
      }
      if (csv_parse(&Parser_, line, length, Field, Row, this) != length)
        return Fault();
      start = end;
    }
    if (csv_fini(&Parser_, Field, Row, this) != 0)
      return Fault();
    return true;
  }

  int FaultLine = 0;

private:
  bool Fault() {
    FaultLine = Open_ ? RecordLine_ : std::max(Line_, 1);
    return false;
  }
  static void Field(void *text, std::size_t length, void *data) {
    auto &self = *static_cast<TCsvRecords *>(data);
    self.Record_.Cells.push_back(
        length == 0 ? QByteArray()
                    : QByteArray(static_cast<const char *>(text), static_cast<qsizetype>(length)));
  }
  static void Row(int, void *data) {
    auto &self = *static_cast<TCsvRecords *>(data);
    self.Record_.Line = self.RecordLine_;
    self.Handler_(self.Record_);
    self.Record_.Cells.clear();
    self.Open_ = false;
  }

  TRecordHandler Handler_;
  csv_parser Parser_{};
  TRecord Record_;
  int Line_ = 0;
  int RecordLine_ = 0;
  bool Open_ = false;
};

// The separator is the one of comma and semicolon that the header line has more of.
char DetectDelimiter(const QByteArray &text) {
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf('\n', start);
    if (end < 0)
      end = text.size();
    const QByteArray line = text.mid(start, end - start);
    if (!line.trimmed().isEmpty())
      return line.count(';') > line.count(',') ? ';' : ',';
    start = end + 1;
  }
  return ',';
}

bool IsEmptyRecord(const TRecord &record) {
  return std::all_of(record.Cells.begin(), record.Cells.end(),
                     [](const QByteArray &cell) { return cell.trimmed().isEmpty(); });
}

// --- Reading: checking the rows ---

std::string Shown(const QByteArray &cell) {
  const QString text = QString::fromUtf8(cell);
  if (text.size() <= QuotedCellLength)
    return '"' + String(VisibleText(text).toUtf8()) + '"';
  return '"' + String(VisibleText(text.left(QuotedCellLength)).toUtf8()) + "...\"";
}

std::string CodeFaultText(TCodeFault fault) {
  switch (fault) {
  case TCodeFault::TooShort:
    return "is too short";
  case TCodeFault::TooLong:
    return "is too long";
  case TCodeFault::StartsWithStarOrHash:
    return "starts with * or #";
  case TCodeFault::BadCharacter:
    return "has a character other than 0-9, * and #";
  case TCodeFault::TooLarge:
    return "is too large";
  case TCodeFault::None:
    break;
  }
  return {};
}

std::optional<TOutputMode> ModeOf(const QByteArray &cell) {
  const QString text = QString::fromUtf8(cell).trimmed();
  for (const TOutputMode mode : Modes) {
    const std::string_view word = OutputModeText(mode);
    if (text.compare(QLatin1String(word.data(), static_cast<qsizetype>(word.size())), Qt::CaseInsensitive) ==
            0 ||
        text == QString::number(int{mode}))
      return mode;
  }
  return std::nullopt;
}

std::optional<int> DecimalNumber(const QByteArray &text) {
  if (text.isEmpty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return text.toInt();
}

class TImportCheck {
public:
  TImportCheck(const TDecoderConfiguration &config, TUserCsvImport &import)
      : Config_(config), Import_(import) {
    Import_.Users.assign(config.UserCodes.begin(), config.UserCodes.end());
  }

  void Run(const QByteArray &bytes) {
    const auto [text, encoding] = DecodedText(bytes);
    Import_.Encoding = encoding;
    bool headerSeen = false;
    bool headerRead = false;
    TCsvRecords records(DetectDelimiter(text), [&](const TRecord &record) {
      if (IsEmptyRecord(record))
        return;
      if (!headerSeen) {
        headerSeen = true;
        headerRead = ReadHeader(record);
      } else if (headerRead) {
        CheckRow(record);
      }
    });
    const bool parsed = records.Read(text);
    if (!headerSeen)
      Error(0, [&] { return "the file has no header row"; });
    if (!parsed)
      Error(records.FaultLine,
            [&] { return "a quoted cell is not closed, or a quote stands inside a cell"; });
    CheckCodes();
    for (auto &error : Errors_)
      Import_.Errors.push_back(std::move(error.second));
    if (Import_.Ok()) {
      Count();
      FindShortCodes();
    }
  }

private:
  struct TRow {
    int Line;
    int User;
    bool CodeTaken; // the row's code passed the code rule
  };

  // Faults come mostly but not only in line order (the codes are checked against each other at
  // the end): the first ones by line are kept, sorted, and the others only counted. The text is
  // made only for a fault that is kept, as a file of millions of bad lines has a fault a line.
  template <typename TMakeText> void Error(int line, const TMakeText &makeText) {
    ++Import_.ErrorCount;
    if (Errors_.size() == MaxKeptUserCsvErrors && line >= Errors_.back().first)
      return;
    const auto at = std::upper_bound(Errors_.begin(), Errors_.end(), line,
                                     [](int l, const auto &error) { return l < error.first; });
    const std::string text = makeText();
    Errors_.insert(at, {line, line > 0 ? "Line " + std::to_string(line) + ": " + text : text});
    if (Errors_.size() > MaxKeptUserCsvErrors)
      Errors_.pop_back();
  }

  bool ReadHeader(const TRecord &header) {
    const std::size_t before = Import_.ErrorCount;
    for (std::size_t cell = 0; cell < header.Cells.size(); ++cell) {
      const QString name = QString::fromUtf8(header.Cells[cell]).trimmed();
      bool known = false;
      for (std::size_t c = 0; c < ColumnNames.size(); ++c) {
        if (name.compare(QLatin1String(ColumnNames[c]), Qt::CaseInsensitive) != 0)
          continue;
        known = true;
        if (Cells_[c])
          Error(header.Line,
                [&] { return std::string("the column \"") + ColumnNames[c] + "\" is given twice"; });
        Cells_[c] = cell;
      }
      // A spreadsheet ends rows with empty cells of no column; those are not worth naming.
      if (!known && !name.isEmpty())
        Import_.IgnoredColumns.push_back(String(VisibleText(name).toUtf8()));
    }
    for (const TColumn required : {TColumn::User, TColumn::Code})
      if (!Cells_[Column(required)])
        Error(header.Line,
              [&] { return std::string("the column \"") + ColumnNames[Column(required)] + "\" is missing"; });
    HeaderCells_ = header.Cells.size();
    return Import_.ErrorCount == before;
  }

  // The cell of a column in a row; nothing when the file has no such column or the row ends
  // before it.
  std::optional<QByteArray> Cell(const TRecord &row, TColumn column) const {
    const std::optional<std::size_t> cell = Cells_[Column(column)];
    if (!cell || *cell >= row.Cells.size())
      return std::nullopt;
    return row.Cells[*cell];
  }

  void CheckRow(const TRecord &row) {
    if (row.Cells.size() > HeaderCells_) {
      Error(row.Line, [&] {
        return std::to_string(row.Cells.size()) + " cells, but the header has " +
               std::to_string(HeaderCells_) + " (a separator inside a name must be quoted)";
      });
      return;
    }
    const std::optional<int> user = CheckUser(row);
    TUserCode result = user ? Import_.Users[static_cast<std::size_t>(*user)] : TUserCode{};
    const bool wasBlank = result.IsBlank();
    const bool codeTaken = CheckCode(row, result);
    if (user)
      Rows_.push_back({row.Line, *user, codeTaken});
    CheckMode(row, TColumn::Door1, "door 1", result.Output1Mode);
    CheckMode(row, TColumn::Door2, "door 2", result.Output2Mode);
    CheckText(row, TColumn::Name, "name", MaxNameLength, result.Name);
    CheckText(row, TColumn::Note, "note", MaxNoteLength, result.Note);
    if (!user)
      return;
    Import_.Users[static_cast<std::size_t>(*user)] = result;
    if (wasBlank && !result.Code.empty() && !GivesDoor(row))
      Import_.NewCodesWithoutDoors.push_back(*user);
  }

  bool GivesDoor(const TRecord &row) const {
    return std::any_of(DoorColumns.begin(), DoorColumns.end(), [&](TColumn column) {
      const std::optional<QByteArray> cell = Cell(row, column);
      return cell && !cell->trimmed().isEmpty();
    });
  }
  static constexpr std::array DoorColumns{TColumn::Door1, TColumn::Door2};

  std::optional<int> CheckUser(const TRecord &row) {
    const QByteArray cell = Cell(row, TColumn::User).value_or(QByteArray()).trimmed();
    if (cell.isEmpty()) {
      Error(row.Line, [&] { return "the user number is missing"; });
      return std::nullopt;
    }
    const std::optional<int> user = DecimalNumber(cell);
    if (!user) {
      Error(row.Line, [&] { return "user number " + Shown(cell) + " is not a number"; });
      return std::nullopt;
    }
    if (*user >= Config_.UserCount()) {
      Error(row.Line, [&] {
        return "user number " + Shown(cell) + " is out of range (000 to " +
               ThreeDigits(Config_.UserCount() - 1) + ")";
      });
      return std::nullopt;
    }
    if (const auto first = FirstLineOfUser_.find(*user); first != FirstLineOfUser_.end()) {
      Error(row.Line, [&] {
        return "user " + ThreeDigits(*user) + " is given twice (first on line " +
               std::to_string(first->second) + ")";
      });
      return std::nullopt;
    }
    FirstLineOfUser_.emplace(*user, row.Line);
    return user;
  }

  bool CheckCode(const TRecord &row, TUserCode &result) {
    const std::optional<QByteArray> cell = Cell(row, TColumn::Code);
    if (!cell) {
      Error(row.Line, [&] { return "the row has no Code cell"; });
      return false;
    }
    const QByteArray code = cell->trimmed();
    const TCodeFault fault =
        CodeFault(std::string_view(code.constData(), static_cast<std::size_t>(code.size())));
    if (fault != TCodeFault::None) {
      Error(row.Line, [&] { return "code " + Shown(code) + " " + CodeFaultText(fault); });
      return false;
    }
    result.Code = String(code);
    return true;
  }

  void CheckMode(const TRecord &row, TColumn column, const char *what, TOutputMode &mode) {
    const std::optional<QByteArray> cell = Cell(row, column);
    if (!cell || cell->trimmed().isEmpty())
      return; // no mode given: the user keeps the one it has
    if (const std::optional<TOutputMode> given = ModeOf(*cell))
      mode = *given;
    else
      Error(row.Line, [&] {
        return std::string(what) + " mode " + Shown(cell->trimmed()) +
               " is not Disabled, Momentary or Toggle";
      });
  }

  void CheckText(const TRecord &row, TColumn column, const char *what, int maxLength, std::string &text) {
    const std::optional<QByteArray> cell = Cell(row, column);
    if (!cell)
      return;
    const std::string clean = WithoutTextMark(
        CleanUserText(std::string_view(cell->constData(), static_cast<std::size_t>(cell->size()))));
    const int length = UserTextLength(clean);
    if (length > maxLength)
      Error(row.Line, [&] {
        return std::string(what) + " is " + std::to_string(length) + " characters long (at most " +
               std::to_string(maxLength) + ")";
      });
    else
      text = clean;
  }

  // The codes the file gives, against each other, the users it leaves out and the management
  // code, as they would stand afterwards.
  void CheckCodes() {
    std::map<std::string, int, std::less<>> fileLineOfCode;
    std::map<int, int> lineOfUser;
    for (const TRow &row : Rows_)
      lineOfUser.emplace(row.User, row.Line);
    for (const TRow &row : Rows_) {
      const std::string &code = Import_.Users[static_cast<std::size_t>(row.User)].Code;
      if (code.empty() || !row.CodeTaken)
        continue;
      const std::string shown = "code \"" + code + "\"";
      if (code == Config_.Settings.ManagementCode()) {
        Error(row.Line, [&] { return shown + " is the management code"; });
        continue;
      }
      if (const auto first = fileLineOfCode.find(code); first != fileLineOfCode.end()) {
        Error(row.Line, [&] { return shown + " is also given on line " + std::to_string(first->second); });
        continue;
      }
      fileLineOfCode.emplace(code, row.Line);
      for (int u = 0; u < Config_.UserCount(); ++u)
        if (!lineOfUser.contains(u) && Import_.Users[static_cast<std::size_t>(u)].Code == code) {
          Error(row.Line,
                [&] { return shown + " is held by user " + ThreeDigits(u) + ", who is not in the file"; });
          break;
        }
    }
  }

  void Count() {
    for (const TRow &row : Rows_) {
      const TUserCode &before = Config_.UserCodes[static_cast<std::size_t>(row.User)];
      const TUserCode &after = Import_.Users[static_cast<std::size_t>(row.User)];
      if (after == before)
        ++Import_.Unchanged;
      else if (IsListed(before))
        ++Import_.Changed;
      else
        ++Import_.Added;
    }
  }

  // A spreadsheet that took a code for a number dropped its leading zeros; such a code is still
  // a valid code, so it is taken, but listed. Most codes of a site have one length: a code of
  // digits shorter than the length most of the file's codes have (the longer one on a tie) is
  // suspect.
  void FindShortCodes() {
    std::map<std::size_t, int> codesOfLength;
    for (const TRow &row : Rows_)
      if (const std::string &code = Import_.Users[static_cast<std::size_t>(row.User)].Code;
          row.CodeTaken && !code.empty())
        ++codesOfLength[code.size()];
    std::size_t commonLength = 0;
    int mostCodes = 0;
    for (const auto &[length, codes] : codesOfLength) // ascending, so a tie goes to the longer
      if (codes >= mostCodes) {
        commonLength = length;
        mostCodes = codes;
      }
    for (const TRow &row : Rows_) {
      const std::string &code = Import_.Users[static_cast<std::size_t>(row.User)].Code;
      if (row.CodeTaken && !code.empty() && code.size() < commonLength &&
          std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        Import_.ShortCodes.push_back({row.Line, code});
    }
  }

  const TDecoderConfiguration &Config_;
  TUserCsvImport &Import_;
  std::array<std::optional<std::size_t>, 6> Cells_{};
  std::size_t HeaderCells_ = 0;
  std::vector<TRow> Rows_;
  std::map<int, int> FirstLineOfUser_;
  std::vector<std::pair<int, std::string>> Errors_;
};

} // namespace

int UserCsvRowCount(const TDecoderConfiguration &config) {
  const auto inUse = config.UserCodes.begin() + config.UserCount();
  return static_cast<int>(std::count_if(config.UserCodes.begin(), inUse, IsListed));
}

QByteArray UserCsvBytes(const TDecoderConfiguration &config) {
  QByteArray bytes = Bom;
  std::array<QByteArray, 6> header;
  std::transform(ColumnNames.begin(), ColumnNames.end(), header.begin(),
                 [](const char *name) { return QByteArray(name); });
  bytes += CsvLine(header);
  for (int i = 0; i < config.UserCount(); ++i) {
    const TUserCode &user = config.UserCodes[static_cast<std::size_t>(i)];
    if (IsListed(user))
      bytes +=
          CsvLine({QByteArray::fromStdString(ThreeDigits(i)), Bytes(user.Code), ModeText(user.Output1Mode),
                   ModeText(user.Output2Mode), SpreadsheetSafe(user.Name), SpreadsheetSafe(user.Note)});
  }
  return bytes;
}

TSaveResult WriteUserCsvFile(const QString &path, const TDecoderConfiguration &config) {
  return SaveFileBytes(path, UserCsvBytes(config));
}

std::vector<std::string> TUserCsvImport::ErrorLines(std::size_t listed) const {
  std::vector<std::string> lines(
      Errors.begin(), Errors.begin() + static_cast<std::ptrdiff_t>(std::min(listed, Errors.size())));
  if (ErrorCount > lines.size())
    lines.push_back("... and " + std::to_string(ErrorCount - lines.size()) + " more");
  return lines;
}

namespace {

std::string Joined(const std::vector<std::string> &parts) {
  std::string text;
  for (const std::string &part : parts)
    text += (text.empty() ? "" : ", ") + part;
  return text;
}

std::string ShortCodesWarning(const std::vector<TShortCode> &codes) {
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < std::min(codes.size(), MaxListedShortCodes); ++i)
    listed.push_back("line " + std::to_string(codes[i].Line) + ": " + codes[i].Code);
  if (codes.size() > listed.size())
    listed.push_back("... and " + std::to_string(codes.size() - listed.size()) + " more");
  return "Codes shorter than the others (a spreadsheet may have dropped leading zeros): " + Joined(listed);
}

} // namespace

std::string TUserCsvImport::Summary() const {
  std::string text = Counted(Added, "user", "users") + " added, " + std::to_string(Changed) + " changed, " +
                     std::to_string(Unchanged) + " unchanged";
  if (Encoding == TCsvEncoding::Windows1252)
    text += "\nRead as Windows-1252";
  if (!IgnoredColumns.empty())
    text += "\nIgnored columns: " + Joined(IgnoredColumns);
  if (!ShortCodes.empty())
    text += "\n" + ShortCodesWarning(ShortCodes);
  return text;
}

TUserCsvImport ReadUserCsv(const QByteArray &bytes, const TDecoderConfiguration &config) {
  TUserCsvImport import;
  TImportCheck(config, import).Run(bytes);
  return import;
}

TCsvOpenResult ReadUserCsvFile(const QString &path, const TDecoderConfiguration &config,
                               TUserCsvImport &import) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return TCsvOpenResult::OpenFailed;
  if (file.size() > MaxUserCsvFileSize)
    return TCsvOpenResult::TooLarge;
  // A pipe or a device tells no size: it is read up to one byte past the bound, which then
  // refuses it whole rather than cut.
  QByteArray bytes;
  while (bytes.size() <= MaxUserCsvFileSize) {
    const QByteArray piece = file.read(MaxUserCsvFileSize + 1 - bytes.size());
    if (piece.isEmpty())
      break;
    bytes += piece;
  }
  if (bytes.size() > MaxUserCsvFileSize)
    return TCsvOpenResult::TooLarge;
  import = ReadUserCsv(bytes, config);
  return TCsvOpenResult::Read;
}

void ApplyUserCsv(const TUserCsvImport &import, TDecoderConfiguration &config) {
  if (!import.Ok() || import.Users.size() != config.UserCodes.size())
    return;
  std::copy(import.Users.begin(), import.Users.end(), config.UserCodes.begin());
  for (const int slot : import.NewCodesWithoutDoors)
    OpenDoorsOfNewCode(config, slot);
}
