# Prints "FILE WORD" for every word in command position of the shell scripts given: after a
# separator, a keyword, "$(" or a prefix such as env; quoted texts, here-documents, array lists
# and parameter expansions skipped. Read by scripts/check-commands.
function flush_word() {
    if (word != "" && expect) {
        if (word ~ /^[A-Za-z_][A-Za-z0-9_]*=/) { word = ""; return }   # an assignment
        if (word in prefix) { print FILENAME, word; word = ""; return }  # env, xargs ...: the next word runs too
        print FILENAME, word
        expect = 0
    } else if (word != "") expect = 0
    word = ""
}
BEGIN {
    split("env exec time nohup command ! sudo xargs", p, " "); for (i in p) prefix[p[i]] = 1
}
FNR == 1 { state = ""; heredoc = ""; expect = 1; word = ""; array = 0; inner = 0 }
{
    line = $0
    if (heredoc != "") { t = line; gsub(/^[ \t]+/, "", t); if (t == heredoc) heredoc = ""; next }
    if (state == "" ) expect = 1
    n = length(line)
    for (i = 1; i <= n; ++i) {
        c = substr(line, i, 1)
        if (state == "'") { if (c == "'") state = ""; continue }
        if (state == "\"") {
            if (c == "\\") { ++i; continue }
            if (substr(line, i, 2) == "$(") { state = ""; inner = 1; flush_word(); expect = 1; ++i; continue }
            if (c == "\"") state = ""
            continue
        }
        if (c == "\\") { ++i; word = word "x"; continue }
        if (c == "'") { state = "'"; word = word "Q"; continue }
        if (c == "\"") { state = "\""; word = word "Q"; continue }
        if (c == "#" && word == "") break
        if (substr(line, i, 2) == "<<") {
            rest = substr(line, i + 2); sub(/^-/, "", rest); sub(/^[ \t]*/, "", rest)
            tag = rest; gsub(/['"]/, "", tag); sub(/[^A-Za-z0-9_].*/, "", tag)
            if (tag != "") heredoc = tag
            flush_word(); i = n; continue
        }
        if (substr(line, i, 2) == "${") {   # a parameter expansion: no command in it
            depth = 0
            for (; i <= n; ++i) { c = substr(line, i, 1); if (c == "{") ++depth; else if (c == "}" && --depth == 0) break }
            word = word "V"; continue
        }
        if (c == "=" && substr(line, i + 1, 1) == "(" && word ~ /^[A-Za-z_][A-Za-z0-9_]*(\[.*\])?\+?$/) {
            array = 1; word = ""; ++i; continue      # an array: words, not commands, up to ")"
        }
        if (array) { if (c == ")") { array = 0; expect = 0 } continue }
        if (substr(line, i, 2) == "$(") { flush_word(); expect = 1; ++i; if (inner > 0) ++inner; continue }
        if (c == "`") { flush_word(); expect = 1; continue }
        if (inner > 0 && c == "(") ++inner
        if (inner > 0 && c == ")" && --inner == 0) { flush_word(); state = "\""; continue }
        if (c == "|" || c == ";" || c == "&" || c == "(" || c == "{" || c == "}" || c == ")") {
            flush_word(); expect = (c != ")" && c != "}"); continue
        }
        if (c == " " || c == "\t") {
            w = word; flush_word()
            if (w in keyword) expect = !(w in names)  # for NAME, case WORD: no command
            continue
        }
        word = word c
    }
    if (state == "") { w = word; flush_word() }
}
BEGIN {
    split("if then else elif fi do done while until for in case esac function select", k, " ")
    for (i in k) keyword[k[i]] = 1
    split("for case select in", k, " ")
    for (i in k) names[k[i]] = 1
}
