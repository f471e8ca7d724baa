#!/usr/bin/env python3
"""Prints the UTF-8, UTF-16 and UTF-32 forms of a corpus of tricky strings, as
C++ literals, encoded by Python's own codecs. The output is pasted into
tests/core/string/test_ustring_encodings.cpp, so the engine's encoders and
decoders are checked against an independent implementation."""

CORPUS = [
    'Hello, world!',
    '\x01\x7f',
    '\x80\xa0\xe9\xff',
    '\u0100\u07ff',
    '\u0800\u20ac\ud7ff',
    '\ue000\ufeff\ufffd\uffff',
    '\U00010000\U0001f600\U0010ffff',
    'a\u00e9\u20ac\U0001f600z',
    '\u65e5\u672c\u8a9e',
    '\u0645\u0631\u062d\u0628\u0627',
    'e\u0301\u0928\u093f',
    '\U0001f468\u200d\U0001f469\u200d\U0001f467',
    '\U0001d11e\U0002a6d6',
]


def cpp_bytes(data):
    return '{' + ', '.join('0x%02x' % b for b in data) + '}'


def cpp_units(data, width):
    units = [int.from_bytes(data[i:i + width], 'little') for i in range(0, len(data), width)]
    return '{' + ', '.join('0x%x' % u for u in units) + '}'


for text in CORPUS:
    print('\t{')
    print('\t\t' + cpp_units(text.encode('utf-32-le'), 4) + ',')
    print('\t\t' + cpp_bytes(text.encode('utf-8')) + ',')
    print('\t\t' + cpp_units(text.encode('utf-16-le'), 2) + ',')
    print('\t},')
