/*
 * Holds the program's Russian wording as UTF-8 character arrays, which ru() turns into QString
 * where they are used. Texts with %1, %2 are templates filled by arg(), so their numbering is an
 * agreement with the calling code: a placeholder added here and not filled there is shown as it
 * stands. Leading tabs, trailing spaces and line ends are part of that agreement too, since
 * callers join several texts into one line. Defaults and limits named in the help are plain words
 * that nothing here ties to the code applying them.
 */
#pragma once

// Every text korslenta-cli shows: its help, its usage errors, its refusals and the lines it prints
// for each register. The texts of the commands themselves (log lines, the register's answers, the
// closing summary) stay with the commands, which the window shares.

#include <QString>

namespace korslenta::cli {

// Makes a new string at each call. The input has to be null-terminated UTF-8, so this file must
// stay in that encoding. A text can also be used without ru(): tsvToGrid passes kTextWithoutLines
// straight to std::runtime_error.
inline QString ru(const char* utf8) {
    return QString::fromUtf8(utf8);
}

namespace text {

// The program as a whole.
inline constexpr char kProgram[] =
    "Программирует таблицу товаров (PLU) фискальных РРО через их HTTP-интерфейс.";
// Scripts can rely on the exit codes promised here: 2 means that nothing was sent, while 1 leaves
// open that some registers were changed.
inline constexpr char kProgramFooter[] =
    "Общие параметры ставятся до или после команды, годится и так, и так:\n"
    "  korslenta-cli -a 192.168.0.2 state\n"
    "  korslenta-cli state -a 192.168.0.2\n"
    "Примеры:\n"
    "  korslenta-cli -a 10.0.0.5 -a 10.0.0.6 write items.xlsx\n"
    "  korslenta-cli -a 10.0.0.5:8080 read -o table.xlsx\n"
    "Код выхода: 0, когда каждый РРО выполнил всё; 1, когда РРО не ответил или отказал в\n"
    "записях; 2 при ошибке в командной строке или в файле, который не прочитан (тогда ничего\n"
    "не отправляется).";
inline constexpr char kHelpOption[] = "Показать эту справку и выйти";

// Help labels of the argument parser.
inline constexpr char kLabelUsage[] = "Использование";
inline constexpr char kLabelOptions[] = "ПАРАМЕТРЫ";
inline constexpr char kLabelCommand[] = "КОМАНДА";
inline constexpr char kLabelCommands[] = "КОМАНДЫ";
inline constexpr char kGroupOptions[] = "Параметры";
inline constexpr char kGroupArguments[] = "Аргументы";
inline constexpr char kGroupCommands[] = "Команды";
inline constexpr char kLabelRequired[] = "обязательно";
inline constexpr char kLabelText[] = "ТЕКСТ";
inline constexpr char kLabelNumber[] = "ЧИСЛО";
inline constexpr char kLabelSeconds[] = "СЕКУНДЫ";
inline constexpr char kLabelEnvironment[] = "переменная окружения";
inline constexpr char kLabelNeeds[] = "требует";
inline constexpr char kLabelExcludes[] = "несовместим с";
inline constexpr char kPositive[] = "больше 0";
// A phrase without a subject, fit to follow the colon of kOutOfRange: 1 and 64 give "от 1 до 64".
inline constexpr char kRange[] = "от %1 до %2";
inline constexpr char kSecondsRange[] = "секунд от %1 до %2";

// The names of the commands' arguments.
inline constexpr char kFileArgument[] = "ФАЙЛ";
inline constexpr char kBackupArgument[] = "КОПИЯ";
inline constexpr char kRangeArgument[] = "ДИАПАЗОН";

// Usage errors: what the command line holds that the program cannot take.
inline constexpr char kUsageErrorLine[] = "korslenta-cli: %1";
// %1 is whatever has to be typed before --help.
inline constexpr char kUsageHelpLine[] = "Справка: %1 --help";
inline constexpr char kUnknownOption[] = "неизвестный параметр %1";
inline constexpr char kExtraArgument[] = "лишний аргумент %1";
inline constexpr char kMissingValue[] = "у параметра %1 нет значения";
inline constexpr char kTooManyValues[] = "у параметра %1 слишком много значений";
inline constexpr char kBadValue[] = "параметр %1 не принимает значение «%2»";
// A form of its own for when the value is not shown, as kBadValue with only %1 filled would print
// a bare "%2".
inline constexpr char kBadValueNoValue[] = "параметр %1 не принимает это значение";
inline constexpr char kOutOfRange[] = "значение параметра %1 вне допустимого: %2";
inline constexpr char kRequiredMissing[] = "не указан обязательный аргумент %1";
inline constexpr char kUnknownCommand[] = "неизвестная команда %1";
inline constexpr char kCommandMissing[] = "не указана команда";
inline constexpr char kOtherUsageError[] = "ошибка в командной строке: %1";
// %1 describes the number wanted, so kPositive fits in: "нужно число больше 0, а дано «x»".
inline constexpr char kNotANumber[] = "нужно число %1, а дано «%2»";

// Options every command takes.
inline constexpr char kAddress[] =
    "Адрес РРО (хост или хост:порт); повторите для нескольких РРО. По умолчанию: IP из prog.ini в "
    "текущей папке, иначе 192.168.0.2";
// "-" stands for standard input here and in kPasswordFile.
inline constexpr char kAddressFile[] =
    "Файл адресов РРО, по одному на строку (# — комментарий; - — стандартный ввод), как их "
    "печатает discover; можно повторять, добавляется к -a";
inline constexpr char kUser[] =
    "Имя пользователя для аутентификации на РРО (по умолчанию: KORSLENTA_USER или 1)";
// The mode 600 asked for here is the one kPasswordFileOpen tells the user to set; keep the two
// texts in step.
inline constexpr char kPasswordFile[] =
    "Файл с паролем для аутентификации на РРО, одна строка (- — первая строка стандартного "
    "ввода); файл не должен "
    "быть доступен группе и другим (chmod 600). По умолчанию: KORSLENTA_PASSWORD или 0";
// Help for an option that is described only to be refused; kPasswordOnCommandLine is the longer
// refusal, which names the two accepted ways.
inline constexpr char kPasswordRefused[] =
    "Пароль в командной строке виден всем пользователям компьютера (ps). Не задаётся";
inline constexpr char kPasswordOnCommandLine[] =
    "пароль в командной строке виден всем пользователям компьютера (ps): задайте его в файле "
    "(--password-file ФАЙЛ, chmod 600) или в KORSLENTA_PASSWORD";
inline constexpr char kPasswordFileUnreadable[] = "файл пароля %1 не прочитан: %2";
// %1 occurs twice and one arg() replaces both, so the file name also completes the chmod command,
// ready to be copied. %2 is the file's present mode.
inline constexpr char kPasswordFileOpen[] =
    "файл пароля %1 доступен группе или другим пользователям (права %2): выполните chmod 600 %1";
inline constexpr char kPasswordFileLines[] = "в файле пароля %1 больше одной строки";
inline constexpr char kConnectTimeout[] = "Сколько секунд ждать соединения (по умолчанию 5)";
inline constexpr char kReadTimeout[] = "Сколько секунд ждать байтов ответа (по умолчанию 30)";
// Differs from kReadTimeout in what it counts: a register sending one byte every 20 seconds keeps
// within the 30 seconds for bytes, yet reaches this limit at 120.
inline constexpr char kAnswerTimeout[] =
    "Сколько секунд может занять весь ответ, как бы медленно он ни шёл (по умолчанию 120)";
// Counted in milliseconds, unlike the timeouts above, which are in seconds: 500 is half a second.
inline constexpr char kDigestPause[] =
    "Сколько миллисекунд ждать перед ответом на запрос Digest при записи (0 — не ждать; по "
    "умолчанию KORSLENTA_DIGEST_PAUSE или 500)";
inline constexpr char kEmptyPassword[] =
    "пароль пуст (%1): РРО не примет пустой пароль; задайте его в файле (--password-file ФАЙЛ) "
    "или в KORSLENTA_PASSWORD";
// Names no default, and kDiscoverFooter gives discover a value of its own, 64.
inline constexpr char kJobs[] = "Сколько РРО обрабатывать одновременно";
// Log lines go to standard error so that standard output stays free for tables and for the objects
// of kJson.
inline constexpr char kVerbose[] = "Все строки журнала — в стандартный поток ошибок";
inline constexpr char kJson[] = "Один объект JSON на каждый РРО в стандартный вывод";

// Backups, for the commands that change a register.
inline constexpr char kNoBackup[] = "Без резервной копии таблицы РРО перед изменением";
// N counts per register: with 3 and two registers, up to six files stay.
inline constexpr char kKeep[] =
    "Хранить только N последних резервных копий каждого РРО (по умолчанию: все)";

// state
inline constexpr char kState[] = "Модель и заводской номер каждого РРО: АДРЕС<TAB>МОДЕЛЬ<TAB>НОМЕР";
inline constexpr char kStateFooter[] =
    "Пример:\n"
    "  korslenta-cli -a 192.168.0.2 -a 192.168.0.3 state";

// read
inline constexpr char kRead[] = "Прочитать таблицу PLU";
// The ФАЙЛ-АДРЕС pattern is what perRegisterFileName builds. saveTable takes .txt like .tsv and
// writes a workbook for any suffix it does not know.
inline constexpr char kReadOutput[] =
    "Записать таблицу в ФАЙЛ (.xlsx, .csv, .tsv); при нескольких РРО каждый получает "
    "ФАЙЛ-АДРЕС.расширение. Без него: текст с табуляциями в стандартный вывод (только один РРО)";
inline constexpr char kReadFooter[] =
    "Примеры:\n"
    "  korslenta-cli -a 192.168.0.2 read > items.tsv\n"
    "  korslenta-cli -a 192.168.0.2 read -o items.xlsx";
// Text tables of several registers would run together on standard output; with --json each
// register has an object of its own.
inline constexpr char kReadNeedsFile[] = "чтение нескольких РРО требует -o ФАЙЛ (или --json)";
inline constexpr char kNotFitted[] = "Не поместилось в таблицу: %1";
inline constexpr char kFileNotWrittenBecause[] = "Не удалось записать файл %1: %2";

// Reading a price list in another program's layout (convert, write).
inline constexpr char kLabelFill[] = "СТОЛБЕЦ=ЗНАЧЕНИЕ";
inline constexpr char kLabelColumns[] = "СТОЛБЕЦ=БУКВА,...";
inline constexpr char kFill[] =
    "Значение столбца, которого нет в файле, для каждого товара (можно несколько раз): "
    "--fill отдел=1 --fill налог=1 --fill кол-во=0 --fill признак=0";
inline constexpr char kColumns[] =
    "Столбцы файла, в которых лежат столбцы таблицы, вместо поиска по заголовкам: "
    "--columns \"код=B,название=A,цена=D\"";
// Seven names for a table of eight columns: the code is left out because kFillCode refuses it.
inline constexpr char kFillNotAColumn[] =
    "--fill %1: нужно СТОЛБЕЦ=ЗНАЧЕНИЕ, где СТОЛБЕЦ один из: название, цена, отдел, группа, "
    "налог, кол-во, признак";
inline constexpr char kFillCode[] = "--fill: код каждого товара берётся только из файла";
inline constexpr char kFillEmpty[] = "--fill %1: нет значения";
inline constexpr char kFillTwice[] = "--fill: значение столбца «%1» задано дважды";

// convert
inline constexpr char kConvert[] =
    "Показать таблицу, которую даёт чтение FILE, или сохранить её в OUT; без РРО";
inline constexpr char kConvertFile[] =
    "Книга (.xlsx, .xlsm, .ods, .xls, XML 2003, таблица HTML) или текст CSV/TSV";
// The ";" promised here differs from the default of saveTable, which is ",", so it has to be
// passed in as csvSeparator.
inline constexpr char kConvertOutput[] =
    "Сохранить в OUT вместо вывода текста с табуляциями: .tsv, .csv (UTF-8, \";\") или .xlsx по "
    "расширению";
inline constexpr char kConvertFooter[] =
    "Примеры:\n"
    "  korslenta-cli convert items.xls\n"
    "  korslenta-cli convert items.xls -o items.xlsx";
// saveTable refuses no suffix and would write a workbook under any other name, so this refusal has
// to come before it.
inline constexpr char kConvertUnknownSuffix[] =
    "%1: вид файла не известен по имени: .tsv, .csv или .xlsx";

// write
inline constexpr char kWrite[] =
    "Записать товары из ФАЙЛА в таблицу PLU (новые добавляются, имеющиеся обновляются)";
// Standard input has no suffix to tell its format, hence the fixed one: tab-separated with a
// header line, as read prints it.
inline constexpr char kWriteFile[] =
    "Книга (.xlsx, .xls, .ods, .csv) или - для текста с табуляциями и строкой заголовков на "
    "стандартном вводе";
inline constexpr char kDryRun[] =
    "Прочитать РРО и показать, что сделала бы запись; ничего не отправлять";
inline constexpr char kChanged[] =
    "Отправить только новые и изменённые товары (сравнение с таблицей РРО, как в --dry-run); "
    "РРО после этого хранит то же, что после полной записи";
// Has no line end, unlike kNothingChanged, so more can follow on the same line.
inline constexpr char kChangedSent[] = "\tотправлено: %1, без изменений: %2";
inline constexpr char kNothingChanged[] =
    "\tничего не отправлено: РРО уже хранит каждый товар файла (без изменений: %1)\n";
inline constexpr char kVerify[] =
    "После записи прочитать таблицу обратно и сверить каждый отправленный товар; код выхода 1 "
    "при любом расхождении";
// The last example copies one register to another: read prints tab-separated text and "write -"
// takes it in.
inline constexpr char kWriteFooter[] =
    "Перед первым изменением таблица РРО сохраняется в backups/НОМЕР-ДАТА-ВРЕМЯ.xlsx (другая "
    "папка: KORSLENTA_BACKUP_DIR).\n"
    "Примеры:\n"
    "  korslenta-cli -a 192.168.0.2 write items.xlsx\n"
    "  korslenta-cli -a 192.168.0.2 write --dry-run items.xlsx\n"
    "  korslenta-cli -a 192.168.0.2 write --changed items.xlsx\n"
    "  korslenta-cli -a 192.168.0.2 read | korslenta-cli -a 192.168.0.3 write -";
inline constexpr char kStdinUnreadable[] = "стандартный ввод не читается: %1";
inline constexpr char kStdoutNotWritten[] = "стандартный вывод не записан: %1";
inline constexpr char kTextWithoutLines[] = "в тексте нет ни одной строки";
inline constexpr char kFileUnreadable[] = "%1: файл не прочитан: %2";
inline constexpr char kFileNames[] = "%1: %2";
inline constexpr char kNoItemRows[] = "в файле нет строк с товарами под строкой заголовков";
// Counts rows of the file, while kPlanNotSent counts rows after sorting by code, so the two
// numbers can differ for the same item.
inline constexpr char kRowWithoutCode[] =
    "в строке %1 файла нет кода: запись остановилась бы на ней, ничего не было бы отправлено";
inline constexpr char kNothingToWrite[] = "в файле нет товара для записи";
inline constexpr char kBatchesNotWritten[] = "Не записано пакетов: %1";
inline constexpr char kBatchUnconfirmed[] = "%1 (строки до %2): коды %3";
// %1 is the address, which makes the command ready to run once ФАЙЛ is replaced by the name of the
// file.
inline constexpr char kCheckWithVerify[] =
    "проверьте, что хранит РРО: korslenta-cli -a %1 write --verify ФАЙЛ (или read)";
inline constexpr char kRecordsRefused[] = "РРО отказал в записях: %1";

// delete-all
inline constexpr char kDeleteAll[] = "Очистить таблицу PLU каждого РРО";
inline constexpr char kDeleteAllYes[] = "Подтверждение: удаляются все товары РРО";
inline constexpr char kDeleteAllFooter[] =
    "Пример:\n"
    "  korslenta-cli -a 192.168.0.2 delete-all --yes";
inline constexpr char kDeleteAllNeedsYes[] =
    "delete-all очищает таблицу PLU каждого названного РРО; для подтверждения добавьте --yes";
inline constexpr char kDeleted[] = "\tзавершено\n";

// restore
inline constexpr char kRestore[] =
    "Вернуть резервную копию: копия таблицы, которая в РРО сейчас, удаление всех товаров, запись, "
    "проверка";
inline constexpr char kRestoreFile[] = "Резервная копия (backups/*.xlsx)";
inline constexpr char kRestoreYes[] = "Подтверждение: таблица РРО заменяется резервной копией";
inline constexpr char kRestoreFooter[] =
    "Пример:\n"
    "  korslenta-cli -a 192.168.0.2 restore backups/ЭМ00000001-20260101-120000.xlsx --yes";
inline constexpr char kRestoreNeedsYes[] =
    "restore заменяет таблицу PLU каждого названного РРО резервной копией; для подтверждения "
    "добавьте --yes";
// Says that nothing was sent, so it fits only refusals made before the deletion starts. %1 names
// what was refused and %2 gives the reason.
inline constexpr char kRestoreRefused[] = "%1: восстановление отменено, ничего не отправлено: %2";
inline constexpr char kNoItemsInFile[] = "в файле нет товаров";
inline constexpr char kRestored[] = "\tвосстановлено товаров: %1 из %2\n";

// register, unregister
inline constexpr char kRegister[] =
    "Внести этот ПК в список разрешённых адресов каждого РРО; показать список";
inline constexpr char kRegisterFooter[] =
    "Пример:\n"
    "  korslenta-cli -a 192.168.0.2 register";
inline constexpr char kUnregister[] =
    "Убрать этот ПК из списка разрешённых адресов каждого РРО; показать список";
inline constexpr char kUnregisterFooter[] =
    "Пример:\n"
    "  korslenta-cli -a 192.168.0.2 unregister";

// discover
inline constexpr char kDiscover[] =
    "Найти РРО в диапазонах адресов: АДРЕС<TAB>МОДЕЛЬ<TAB>НОМЕР для каждого, по порядку адресов";
// Counting both ends, the short form 10-60 covers 51 addresses, and the full form, which runs on
// into the next block of 256, covers 272.
inline constexpr char kDiscoverRange[] =
    "192.168.0.0/24 (CIDR), 192.168.0.10-60, 10.0.0.5-10.0.1.20 или один адрес; можно повторять";
inline constexpr char kDiscoverPort[] = "Порт, который опрашивается на каждом адресе";
// A /16 has exactly 65536 addresses and so needs no permission; a /8, the upper limit, has
// 16777216.
inline constexpr char kDiscoverForce[] = "Разрешить больше 65536 адресов (не больше /8)";
// Shorter waits than elsewhere keep a scan quick: 256 silent addresses at 64 at a time are four
// rounds of half a second, about 2 seconds. The cut -f1 example keeps the address field, since an
// address file takes one address per line.
inline constexpr char kDiscoverFooter[] =
    "Здесь -j 64, --connect-timeout 0.5 и --read-timeout 2, если не заданы.\n"
    "Каждый адрес получает GET /cgi/state команды state; на запрос Digest отвечают --user и\n"
    "--password-file. На Basic не отвечают (пароль ушёл бы открытым текстом): такое устройство\n"
    "выводится с «требует вход (Basic)». С -v в стандартный поток ошибок попадают адреса,\n"
    "которые ответили по HTTP, но не РРО, и почему.\n"
    "Код выхода: 0, когда найден РРО; 1, когда ни одного; 2 при ошибке в командной строке.\n"
    "Сканируйте только сети, за которые отвечаете.\n"
    "Примеры:\n"
    "  korslenta-cli discover 192.168.0.0/24\n"
    "  korslenta-cli discover 10.0.0.5-10.0.1.20 --port 8080 --json\n"
    "  korslenta-cli discover 192.168.0.0/24 | cut -f1 > regs.txt\n"
    "  korslenta-cli -A regs.txt read -o items.xlsx";
inline constexpr char kDiscoverNoAddresses[] =
    "discover берёт адреса из ДИАПАЗОНА; -a и -A к нему не относятся";
// %2 is a reason without a capital or a full stop, the form that kProbeStatus and kProbeNoState
// have.
inline constexpr char kNotRegister[] = "%1: не РРО: %2";
inline constexpr char kDiscoverTotals[] = "опрошено адресов: %1, найдено РРО: %2";
// Has no placeholder: the count has to be added after the colon.
inline constexpr char kDiscoverProgress[] = "опрошено адресов:";
inline constexpr char kProbeDigestAlgorithm[] = "401: просит Digest с неизвестным алгоритмом %1";
inline constexpr char kProbeCredentials[] =
    "401: учётные данные не подошли (--user, --password-file)";
// kDiscoverFooter quotes these words for the user to look for, so change both together.
inline constexpr char kProbeBasic[] = "требует вход (Basic)";
inline constexpr char kProbeStatus[] = "ответ %1 на /cgi/state";
inline constexpr char kProbeNoState[] = "ответ на /cgi/state без model и serial";

// Addresses.
inline constexpr char kNoAddressesInFiles[] = "в файлах -A нет ни одного адреса";

// Address files.
inline constexpr char kAddressLineWithBlanks[] =
    "строка %1: «%2» — один адрес на строку, без пробелов внутри";
inline constexpr char kAddressFileUnreadable[] = "файл адресов %1 не открыт: %2";
inline constexpr char kAddressLineInvalid[] = "строка %1: %2";

// The plan of a write (--dry-run) and the verify after it.
inline constexpr char kPlanItem[] = "  строка %1, код %2: %3";
inline constexpr char kPlanHeldOnly[] = "  код %1: есть в РРО, нет в файле (остаётся)\n";
// This note and kPlanSentRepeated begin with a space since they are added directly behind the
// item's text.
inline constexpr char kPlanSkipped[] = " (не отправляется)";
inline constexpr char kPlanSentRepeated[] = " (отправляется: код повторяется в файле)";
inline constexpr char kPlanSkippedTotal[] = "  не отправится, РРО уже хранит: %1\n";
// Ends in a colon and a space; reportVerify continues the line with kVerifyMissing or with the
// differing fields.
inline constexpr char kVerifyItem[] = "\tрасхождение: строка %1, код %2: ";
inline constexpr char kVerifyMissing[] = "нет в РРО\n";
// %2 is the value sent and %3 the one held, for example "записано 12, в РРО 10".
inline constexpr char kVerifyField[] = "%1: записано %2, в РРО %3";
inline constexpr char kVerifyTotals[] = "\tпроверка: сверено %1, расхождений %2\n";
// Becomes the register's error through fail(), in addition to the count in kVerifyTotals among the
// output lines.
inline constexpr char kVerifyFailed[] =
    "проверка: РРО хранит не то, что записано (расхождений: %1)";
// Follows the register's address directly, hence the leading tab. It warns that row numbers in the
// plan are those of the sorted table.
inline constexpr char kPlanHeader[] =
    "\tплан записи (ничего не отправлено; строки таблицы после сортировки по коду)\n";
inline constexpr char kPlanNotSent[] =
    "  строка %1: нет кода, запись останавливается на ней; не будет записано строк: %2\n";
// The five numbers are, in order: new, changed, unchanged, held by the register alone, and not
// sent.
inline constexpr char kPlanTotals[] =
    "  итого: новых %1, изменится %2, без изменений %3, только в РРО %4, не будет записано %5\n";

// Every register's lines.
inline constexpr char kRegisterLine[] = "%1: %2";
// Begins with "; " because it is joined to the end of a sentence already made.
inline constexpr char kCause[] = "; причина: ";
// reportVerify puts the text of noConnection() right behind it, so the trailing space is needed.
inline constexpr char kVerifyNotDone[] = "проверка не выполнена: ";

}  // namespace text
}  // namespace korslenta::cli
