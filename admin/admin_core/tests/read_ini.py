"""Prints an INI file as "section.key=value" lines, one per key, in file order,
read with the standard library's configparser (keys keep their case)."""
import configparser
import sys

parser = configparser.RawConfigParser(strict=False)
parser.optionxform = str
with open(sys.argv[1], encoding="cp1252") as handle:
    parser.read_file(handle)
for section in parser.sections():
    for key, value in parser.items(section):
        print(f"{section}.{key}={value}")
