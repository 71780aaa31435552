#!/usr/bin/python3
"""Describes saved messages as independent readers see them, one fact a line.

Each file named on the command line (.msg read with olefile, .ics with the icalendar package,
anything else with Python's email package as an RFC 822 message) gives "file <path>", then "subject <text>", "sent <UTC time>",
"delivered <UTC time>" and "created <UTC time>" (.msg only), "start <UTC time>" for an appointment
(its calendar part's DTSTART in an RFC 822 file), "startday <day>" and "dueday <day>" for a task
(its calendar part's DTSTART and DUE), with "startmoment <UTC time>" and "duemoment <UTC time>"
beside them in a .msg, "body <plain text, line ends as \\n>", "rtf" when the message has an RTF
body, "attachment <name> <size>" for each file attachment, "message <transfer encoding> <subject>"
for each attached message and "attached created <UTC time>" and "attached modified <UTC time>" for
the times it was made and last changed, and its start, days and moments as above after "attached ".
A day is a date, or the whole time where a time of day is given. "to <name>" gives each To
recipient's display name (of an RFC 822 file as Python's strict policy reads the field, which
fails on a name it refuses), "keywords <names, comma-separated>" the categories, "importance
<high or low>" an importance other than normal, "reminder <minutes>" an appointment's reminder,
each after "attached " for an attached message too; a note's day is its "start". "calendar
<component> <summary> <rrule or -> <uid>" describes each calendar kept as an attachment.
"""
import datetime
import email
import email.policy
import email.utils
import struct
import sys

import icalendar
import olefile

PSETID_APPOINTMENT = bytes.fromhex("0220060000000000C000000000000046")
PSETID_TASK = bytes.fromhex("0320060000000000C000000000000046")
PSETID_COMMON = bytes.fromhex("0820060000000000C000000000000046")
NAMED_TIMES = ((PSETID_APPOINTMENT, 0x820D, "start"), (PSETID_TASK, 0x8104, "startday"), (PSETID_TASK, 0x8105, "dueday"),
               (PSETID_COMMON, 0x8516, "startmoment"), (PSETID_COMMON, 0x8517, "duemoment"))


def text(value):
    return value.replace("\r\n", "\n").replace("\n", "\\n")


def describe_eml(path):
    message = email.message_from_binary_file(open(path, "rb"))
    print("subject", message["Subject"])
    if message["Date"]:
        print("sent", utc(email.utils.parsedate_to_datetime(message["Date"])))
    describe_fields(message)
    walk_part(message)


def describe_fields(message, prefix=""):
    """The recipients, categories and importance of a message's header, as the strict policy reads it."""
    strict = email.message_from_bytes(message.as_bytes(), policy=email.policy.default)
    if strict["To"]:
        assert not strict["To"].defects, (strict["To"], strict["To"].defects)
        for address in strict["To"].addresses:
            print(prefix + "to", address.display_name)
    if strict["Keywords"]:
        print(prefix + "keywords", strict["Keywords"])
    if strict["Importance"] and strict["Importance"].lower() != "normal":
        print(prefix + "importance", strict["Importance"].lower())


def utc(moment):
    return moment.astimezone(datetime.timezone.utc).isoformat()


def day(value):
    if isinstance(value, datetime.datetime):
        return value.isoformat() if value.time() != datetime.time() else value.date().isoformat()
    return value.isoformat()


def events(data):
    return icalendar.Calendar.from_ical(data).walk("VEVENT")


def describe_ics(path):
    for event in events(open(path, "rb").read()):
        print("subject", event["summary"])
        print("start", utc(event.decoded("dtstart")))


def describe_calendar(data, prefix=""):
    calendar = icalendar.Calendar.from_ical(data)
    for event in calendar.walk("VEVENT") + calendar.walk("VJOURNAL"):
        print(prefix + "start", utc(event.decoded("dtstart")))
    for alarm in calendar.walk("VALARM"):
        print(prefix + "reminder", int(-alarm.decoded("trigger").total_seconds() // 60))
    for task in calendar.walk("VTODO"):
        for key, word in (("dtstart", "startday"), ("due", "dueday")):
            if key in task:
                print(prefix + word, day(task.decoded(key)))


def describe_kept_calendar(data):
    """A calendar kept as it was: each of its items, with its recurrence and its identifier."""
    for item in icalendar.Calendar.from_ical(data).walk():
        if item.name in ("VEVENT", "VTODO", "VJOURNAL"):
            rrule = item["rrule"].to_ical().decode() if "rrule" in item else "-"
            print("calendar", item.name, item.get("summary", ""), rrule, item.get("uid", "-"))


def walk_part(part):
    if part.get_content_type() == "text/calendar" and part.get_content_disposition() == "attachment":
        describe_kept_calendar(part.get_payload(decode=True))
    elif part.get_content_type() == "text/calendar":
        describe_calendar(part.get_payload(decode=True))
    elif part.get_content_type() == "message/rfc822":
        inner = part.get_payload(0)
        print("message", part.get("Content-Transfer-Encoding", "7bit"), inner["Subject"])
        for parameter, word in (("creation-date", "created"), ("modification-date", "modified")):
            value = part.get_param(parameter, header="content-disposition")
            if value:
                print("attached", word, utc(email.utils.parsedate_to_datetime(value)))
        describe_fields(inner, "attached ")
        for inner_part in inner.walk():
            if inner_part.get_content_type() == "text/calendar":
                describe_calendar(inner_part.get_payload(decode=True), "attached ")
    elif part.is_multipart():
        for child in part.get_payload():
            walk_part(child)
    elif part.get_filename():
        print("attachment", part.get_filename(), len(part.get_payload(decode=True) or b""))
    elif part.get_content_type() == "text/plain":
        charset = part.get_content_charset() or "utf-8"
        print("body", text(part.get_payload(decode=True).decode(charset, "replace")))
    elif part.get_content_type() == "text/rtf":
        print("rtf")


def filetime_value(data):
    (value,) = struct.unpack("<Q", data)
    return datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(microseconds=value // 10)


def filetime(data):
    return filetime_value(data).isoformat()


def times(properties, header, names):
    """The time properties of a properties stream whose entries begin after the header, by name."""
    for at in range(header, len(properties) - 15, 16):
        tag, _ = struct.unpack_from("<II", properties, at)
        if tag in names:
            value = properties[at + 8:at + 16]
            print(names[tag], day(filetime_value(value)) if names[tag].endswith("day") else filetime(value))


def stream(ole, *path):
    return ole.openstream(list(path)).read() if ole.exists("/".join(path)) else None


def unicode_property(ole, storage, prop):
    for suffix, codec in (("001F", "utf-16-le"), ("001E", "cp1252")):
        data = stream(ole, *storage, "__substg1.0_" + prop + suffix)
        if data is not None:
            return data.decode(codec).rstrip("\0")
    return None


def named_id(ole, guid, lid):
    """The property ID the file's name-to-ID map gives a numeric named property, or None."""
    guids = stream(ole, "__nameid_version1.0", "__substg1.0_00020102") or b""
    entries = stream(ole, "__nameid_version1.0", "__substg1.0_00030102") or b""
    for at in range(0, len(entries) - 7, 8):
        name, kind_and_index = struct.unpack_from("<II", entries, at)
        guid_index = (kind_and_index & 0xFFFF) >> 1
        if kind_and_index & 1 or name != lid or guid_index < 3:
            continue
        if guids[(guid_index - 3) * 16:(guid_index - 2) * 16] == guid:
            return 0x8000 + (kind_and_index >> 16)
    return None


def named_string_id(ole, name):
    """The property ID the file's name-to-ID map gives a string-named property of PS_PUBLIC_STRINGS."""
    strings = stream(ole, "__nameid_version1.0", "__substg1.0_00040102") or b""
    entries = stream(ole, "__nameid_version1.0", "__substg1.0_00030102") or b""
    for at in range(0, len(entries) - 7, 8):
        offset, kind_and_index = struct.unpack_from("<II", entries, at)
        if not kind_and_index & 1 or (kind_and_index & 0xFFFF) >> 1 != 2 or offset + 4 > len(strings):
            continue
        (length,) = struct.unpack_from("<I", strings, offset)
        if strings[offset + 4:offset + 4 + length].decode("utf-16-le") == name:
            return 0x8000 + (kind_and_index >> 16)
    return None


def int_values(properties, header):
    """The 32-bit integer properties of a properties stream, by property tag."""
    values = {}
    for at in range(header, len(properties) - 15, 16):
        tag, _, value = struct.unpack_from("<IIi", properties, at)
        if tag & 0xFFFF == 0x0003:
            values[tag] = value
    return values


def describe_msg_fields(ole, storage, header, prefix):
    """The To recipients, categories, importance and reminder of the message in the storage."""
    depth = len(storage)
    for entry in sorted(ole.listdir(streams=False, storages=True)):
        if len(entry) != depth + 1 or entry[:depth] != storage or not entry[-1].startswith("__recip_version1.0_"):
            continue
        if int_values(stream(ole, *entry, "__properties_version1.0"), 8).get(0x0C150003) == 1:
            print(prefix + "to", unicode_property(ole, entry, "3001"))
    keywords = named_string_id(ole, "Keywords")
    if keywords is not None:
        names = []
        for suffix, codec in (("101F", "utf-16-le"), ("101E", "cp1252")):
            base = "__substg1.0_%04X%s" % (keywords, suffix)
            while stream(ole, *storage, "%s-%08X" % (base, len(names))) is not None:
                names.append(stream(ole, *storage, "%s-%08X" % (base, len(names))).decode(codec).rstrip("\0"))
        if names:
            print(prefix + "keywords", ", ".join(names))
    values = int_values(stream(ole, *storage, "__properties_version1.0"), header)
    importance = values.get(0x00170003)
    if importance in (0, 2):
        print(prefix + "importance", "low" if importance == 0 else "high")
    reminder = named_id(ole, PSETID_COMMON, 0x8501)
    if reminder is not None and (reminder << 16 | 0x0003) in values:
        print(prefix + "reminder", values[reminder << 16 | 0x0003])


def named_times(ole, prefix):
    """The named times by property tag, each word after the prefix."""
    names = {}
    for guid, lid, word in NAMED_TIMES:
        found = named_id(ole, guid, lid)
        if found is not None:
            names[found << 16 | 0x0040] = prefix + word
    return names


def describe_msg(path):
    ole = olefile.OleFileIO(path)
    print("subject", unicode_property(ole, [], "0037"))
    names = {0x00390040: "sent", 0x0E060040: "delivered", 0x30070040: "created"}
    names.update(named_times(ole, ""))
    times(stream(ole, "__properties_version1.0"), 32, names)
    describe_msg_fields(ole, [], 32, "")
    body = unicode_property(ole, [], "1000")
    if body is not None:
        print("body", text(body))
    if ole.exists("__substg1.0_10090102"):
        print("rtf")
    for entry in sorted(ole.listdir(streams=False, storages=True)):
        if len(entry) != 1 or not entry[0].startswith("__attach_version1.0_"):
            continue
        if ole.exists(entry[0] + "/__substg1.0_3701000D"):
            print("message", "-", unicode_property(ole, [entry[0], "__substg1.0_3701000D"], "0037"))
            # An embedded message's properties stream has a header of 24 bytes.
            times(stream(ole, entry[0], "__substg1.0_3701000D", "__properties_version1.0"), 24,
                  {0x30070040: "attached created", 0x30080040: "attached modified", **named_times(ole, "attached ")})
            describe_msg_fields(ole, [entry[0], "__substg1.0_3701000D"], 24, "attached ")
        elif unicode_property(ole, entry, "370E") == "text/calendar":
            describe_kept_calendar(stream(ole, entry[0], "__substg1.0_37010102") or b"")
        else:
            name = unicode_property(ole, entry, "3707") or unicode_property(ole, entry, "3704")
            print("attachment", name, len(stream(ole, entry[0], "__substg1.0_37010102") or b""))
    ole.close()


if __name__ == "__main__":
    for name in sys.argv[1:]:
        print("file", name)
        if name.lower().endswith(".msg"):
            describe_msg(name)
        elif name.lower().endswith(".ics"):
            describe_ics(name)
        else:
            describe_eml(name)
