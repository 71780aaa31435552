// An independent reader of saved message files, for tests: a Python script that reads each file
// named on its command line whole, a .msg with olefile (every stream) and an .eml with Python's
// e-mail parser (every attachment), and prints its subject (empty without one), one a line. It
// fails on a file that is cut short or damaged.
#pragma once

namespace common::testing {

inline constexpr char kReadWholeMessageFilesScript[] =
    "import email, email.policy, olefile, sys\n"
    "for path in sys.argv[1:]:\n"
    "  if path.endswith('.eml'):\n"
    "    m = email.message_from_binary_file(open(path, 'rb'), policy=email.policy.default)\n"
    "    assert not m.defects, (path, m.defects)\n"
    "    for a in m.iter_attachments(): a.get_content()\n"
    "    print(m['subject'] or '')\n"
    "  else:\n"
    "    o = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)\n"
    "    for s in o.listdir(): o.openstream(s).read()\n"
    "    subject = '__substg1.0_0037001F'\n"
    "    print(o.openstream(subject).read().decode('utf-16-le') if o.exists(subject) else '')\n";

}  // namespace common::testing
