// report.cpp - the three files and the printed table, in the students' order
// (by name), with nothing in them that changes from run to run.
#include "report.hpp"

#include "process.hpp"

#include <fstream>
#include <sstream>

namespace grade {
namespace {

// Keeps a value inside its cell of the TSV: a tab would start a new column and a line break a new
// row, so each becomes a blank. An empty value becomes "-", so that no column is left empty.
std::string one_line(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out.empty() ? "-" : out;
}

// For both the XML and the HTML, in text and in double-quoted attributes. Control characters
// become blanks, since XML 1.0 forbids most of them even when escaped. The cast to unsigned char
// keeps the bytes of UTF-8 letters, which are negative where char is signed, from counting as
// below 32.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += static_cast<unsigned char>(c) < 32 ? ' ' : c;
        }
    }
    return out;
}

// Three bytes make 24 bits, written as four digits of 6 bits: "Man" is 77, 97, 110, whose groups
// 19, 22, 5, 46 give "TWFu". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, which would wrap round for input shorter
    // than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += digits[(v >> s) & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and "=" fills the group
    // to four: "M" gives "TQ==", "Ma" gives "TWE=".
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The picture goes into the page itself, so report.html can be moved without the PNG files. The
// caption is inserted as it is, so it has to be valid HTML already. The limit is raised to 64 MiB
// from read_text's default of 1 MiB, as a cut PNG would not show whole.
std::string image(const std::string& png, const std::string& caption) {
    if (png.empty()) return "";
    return "<figure><img src=\"data:image/png;base64," + base64(read_text(png, 64u << 20)) + "\" alt=\"" +
           caption + "\"><figcaption>" + caption + "</figcaption></figure>";
}

// `none` is the value that stands for "not known". Frames and lines use 0 for it, but times use
// -1, because 0 ms is a real time.
std::string number_or_dash(long long n, long long none) { return n == none ? "-" : std::to_string(n); }

bool write_tsv(const std::string& path, const std::vector<student_result>& results) {
    std::ofstream f(path);
    f << "name\tverdict\treason\tscript\tframe\ttime_ms\tline\n";
    for (const auto& r : results) {
        const verdict v = r.overall();
        f << one_line(r.name) << '\t' << (v.pass ? "PASS" : "FAIL") << '\t' << one_line(v.reason) << '\t'
          << one_line(v.pass ? "" : r.failed_script) << '\t' << number_or_dash(v.frame, 0) << '\t'
          << number_or_dash(v.time_ms, -1) << '\t' << number_or_dash(v.line, 0) << '\n';
    }
    return static_cast<bool>(f);
}

// Each student gets one test a script and one for waiting, so 2 students and 3 scripts make 8
// tests. The cases are collected first because the counts stand in the opening tag before them.
bool write_junit(const std::string& path, const std::vector<std::string>& scripts,
                 const std::vector<student_result>& results) {
    std::ostringstream cases;
    int tests = 0, failures = 0, skipped = 0;
    auto one = [&](const std::string& student, const std::string& name, const verdict* v) {
        ++tests;
        cases << "    <testcase classname=\"" << escaped(student) << "\" name=\"" << escaped(name) << "\"";
        // A null verdict means the check has no result: it counts as skipped, not as failed.
        if (!v) {
            ++skipped;
            cases << "><skipped message=\"not checked: an earlier check failed\"/></testcase>\n";
        } else if (!v->pass) {
            ++failures;
            cases << "><failure message=\"" << escaped(v->reason) << "\">" << escaped(v->reason)
                  << "</failure></testcase>\n";
        } else {
            cases << "/>\n";
        }
    };
    for (const auto& r : results) {
        // A failed build is reported as the failure of every script. With a good build, a script
        // beyond the end of runs was not reached and is passed on as null.
        for (std::size_t i = 0; i < scripts.size(); ++i)
            one(r.name, scripts[i], !r.built.pass ? &r.built : i < r.runs.size() ? &r.runs[i] : nullptr);
        one(r.name, "waiting for events", r.waiting_checked ? &r.waiting : nullptr);
    }
    std::ofstream f(path);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"skorn-grade\" tests=\""
      << tests << "\" failures=\"" << failures << "\" errors=\"0\" skipped=\"" << skipped << "\">\n"
      << cases.str() << "  </testsuite>\n</testsuites>\n";
    return static_cast<bool>(f);
}

bool write_html(const std::string& path, const std::vector<student_result>& results) {
    std::ostringstream rows, details;
    int passed = 0;
    for (const auto& r : results) {
        const verdict v = r.overall();
        passed += v.pass;
        // The student's place in results, as "s-0", makes the anchor: it is unique and needs no
        // escaping, unlike a name. It works because r is a reference into the vector, not a copy.
        const std::string id = "s-" + std::to_string(&r - results.data());
        rows << "<tr class=\"" << (v.pass ? "pass" : "fail") << "\"><td>" << escaped(r.name) << "</td><td>"
             << (v.pass ? "PASS" : "FAIL") << "</td><td>";
        if (!v.diff_png.empty()) rows << "<a href=\"#" << id << "\">";
        rows << escaped(v.pass ? "" : (r.failed_script.empty() ? "" : r.failed_script + ": ") + v.reason);
        if (!v.diff_png.empty()) rows << "</a>";
        rows << "</td></tr>\n";
        // The sections are collected apart from the rows, so that all pictures come below the
        // finished table. The row's link leads to the section with the same id.
        if (!v.pass && !v.diff_png.empty())
            details << "<section id=\"" << id << "\"><h2>" << escaped(r.name) << "</h2><p>"
                    << escaped(r.failed_script + ": " + v.reason) << "</p>\n"
                    << image(v.expected_png, "expected") << image(v.actual_png, "actual")
                    << image(v.diff_png, "difference: red differs, blue is in one picture only") << "</section>\n";
    }
    std::ofstream f(path);
    f << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Grades</title>\n"
         "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left}tr.pass td:nth-child(2){color:#070}"
         "tr.fail td:nth-child(2){color:#b00}figure{display:inline-block;margin:0 1em 1em 0}"
         "img{image-rendering:pixelated;border:1px solid #888;max-width:100%}</style></head><body>\n"
      << "<h1>Grades</h1><p>" << passed << " of " << results.size() << " passed.</p>\n"
      << "<table><tr><th>name</th><th>verdict</th><th>reason</th></tr>\n"
      << rows.str() << "</table>\n" << details.str() << "</body></html>\n";
    return static_cast<bool>(f);
}

}  // namespace

// The build comes before the runs and the runs before the waiting check, so the reason shown is
// the earliest failure. A waiting verdict that was not checked is ignored. With no failure the
// result is a default verdict, not a stored one.
verdict student_result::overall() const {
    if (!built.pass) return built;
    for (const auto& v : runs)
        if (!v.pass) return v;
    if (waiting_checked && !waiting.pass) return waiting;
    return verdict{};
}

bool write_reports(const std::string& folder, const std::vector<std::string>& scripts,
                   const std::vector<student_result>& results) {
    // Written in this order, stopping at the first that fails: without grades.tsv the other two
    // are not tried. The folder has to exist already.
    return write_tsv(folder + "/grades.tsv", results) && write_junit(folder + "/junit.xml", scripts, results) &&
           write_html(folder + "/report.html", results);
}

std::string table(const std::vector<student_result>& results) {
    // The longest name sets the column, at least 4 wide, so the subtraction below cannot go under
    // zero. With "Ann" and "Robert" it is 6, and "Ann" gets 5 blanks.
    std::size_t width = 4;
    for (const auto& r : results) width = std::max(width, r.name.size());
    std::ostringstream out;
    for (const auto& r : results) {
        const verdict v = r.overall();
        out << r.name << std::string(width - r.name.size() + 2, ' ') << (v.pass ? "PASS" : "FAIL");
        if (!v.pass) out << "  " << (r.failed_script.empty() ? "" : r.failed_script + ": ") << v.reason;
        out << '\n';
    }
    return out.str();
}

}  // namespace grade
