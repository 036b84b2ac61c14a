"""The helpers the golden-file scripts share: they pad, join and check the fields listed by hand,
and write the records as the bank files are written (Windows-1252, CR LF). Nothing here knows a
layout."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def z(v, n):
    v = str(v)
    return "0" * (n - len(v)) + v


def s(v, n):
    return v + " " * (n - len(v))


def b(n):
    return " " * n


def rec(fields, length):
    """The record of the fields ("aaa-bbb", text), each starting where the last ended and as wide
    as its positions, the whole `length` long."""
    line = ""
    for pos, text in fields:
        a, e = (int(x) for x in pos.split("-"))
        assert a == len(line) + 1, (pos, len(line))
        assert len(text) == e - a + 1, (pos, repr(text), len(text))
        line += text
    assert len(line) == length, len(line)
    return line


def write(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")
