#!/usr/bin/python3
"""Generates core/string/locale_names.gen.cpp, the large locale tables.

Four tables come out of it, each a plain array of UTF-8 C-string rows closed by
a row of null pointers:

- languages: code, English name (617 rows; "nan" stands twice);
- scripts: English name, code (191 rows; the name comes first);
- countries: code, English name (261 rows);
- language_scripts: language, its script codes separated by single spaces
  (615 rows, in the order of the languages; "nan" twice).

The codes, their order and a set of fixed names are written out below. Every
other English name is taken from Debian's iso-codes JSON files and, for the
codes those files lack, from the CLDR data of Babel. Neither is needed to build
the engine; install them only to run this script:

    apt-get install iso-codes python3-babel
    /usr/bin/python3 tools/locales/make_locale_tables.py

How names are taken from the data:

- languages: the ISO 639-3 name (by two-letter code, or by three-letter code
  with ISO 639-2 and 639-5 for the collective codes) without its closing
  qualifier in parentheses, such as "(macrolanguage)", "(ca. 450-1100)" or
  "(Tanzania)", unless two languages of the table would then share a name
  ("Tonga (Tonga Islands)" and "Tonga (Nyasa)" keep theirs);
- scripts: the ISO 15924 name up to its first alternative, so
  "Devanagari (Nagari)" gives "Devanagari" and "Cuneiform, Sumero-Akkadian"
  gives "Cuneiform";
- countries: the ISO 3166-1 common name where there is one, else the name,
  with inverted names put in reading order ("Virgin Islands, British" gives
  "British Virgin Islands").

The script checks the table sizes and the fixed names before it writes.
"""

import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUTPUT = os.path.join(ROOT, "core", "string", "locale_names.gen.cpp")

# Language codes in table order. "nan" stands twice: the maps keep it once.
LANGUAGE_CODES = """
aa ab ace ach ada ady ae aeb af afh agq ain agr ak akk akz ale aln alt am an
ang anp ar arc arn aro arp arq ars arw ary arz as asa ase ast av avk awa ayc
ay az ba bal ban bar bas bax bbc bbj be bej bem ber bew bez bfd bfq bg bhb
bgn bho bi bik bin bjn bkm bla bm bn bo bpy bqi br brh brx bs bss bua bug
bum byn byv ca cad car cay cch ccp ce ceb cgg ch chb chg chk chm chn cho chp
chr chy cic ckb cmn co cop cps cr crh crs cs csb cu cv cy da dak dar dav de
del den dgr din dje doi dsb dtp dua dum dv dyo dyu dz dzg ebu ee efi egl egy
eka el elx en enm eo es esu et eu ewo ext fa fan fat ff fi fil fit fj fo fon
fr frc frm fro frp frr frs fur fy ga gaa gag gan gay gba gbz gd gez gil gl
glk gmh gn goh gom gon gor got grb grc gsw gu guc gur guz gv gwi ha hai hak
haw he hi hif hil hit hmn ho hne hr hsb hsn ht hu hup hus hy hz ia iba ibb
id ie ig ii ik ilo inh io is it iu izh ja jam jbo jgo jmc jpr jrb jut jv ka
kaa kab kac kaj kam kaw kbd kbl kcg kde kea ken kfo kg kgp kha kho khq khw
ki kiu kj kk kkj kl kln km kmb kn ko koi kok kos kpe kr krc kri krj krl kru
ks ksb ksf ksh ku kum kut kv kw ky la lad lag lah lam lb lez lfn lg li lij
liv lkt lmo ln lo lol lou loz lrc lt ltg lu lua lui lun luo lus luy lv lzh
lzz mad maf mag mai mak man mas mde mdf mdr men mer mfe mg mga mgh mgo mh
mhr mi mic min miq mjw mk ml mn mnc mni mnw mos moh mr mrj ms mt mua mus mwl
mwr mwv my mye myv mzn na nah nan nap naq nan nb nd nds ne new nhn ng nia
niu njo nl nmg nn nnh nog non nov nqo nr nso nus nv nwc ny nym nyn nyo nzi
oc oj om or os osa ota pa pag pal pam pap pau pcd pcm pdc pdt peo pfl phn pi
pl pms pnt pon pr prg pro prs ps pt qu quc qug quy quz raj rap rar rgn rif
rm rn ro rof rom rtm ru rue rug rup rw rwk sa sad sah sam saq sas sat saz
sba sbp sc scn sco sd sdc sdh se see seh sei sel ses sg sga sgs sh shi shn
shs shu si sid sk sl sli sly sm sma smj smn sms sn snk so sog son sq sr srn
srr ss ssy st stq su suk sus sux sv sw swb swc syc syr szl ta tcy te tem teo
ter tet tg th the ti tig tiv tk tkl tkr tl tlh tli tly tmh tn to tok tog tpi
tr tru trv ts tsd tsi tt ttt tum tvl tw twq ty tyv tzm udm ug uga uk umb unm
ur uz vai ve vec vep vi vls vmf vo vot vro vun wa wae wal war was wbp wo wuu
xal xh xmf xog yao yap yav ybb yi yo yrl yue yuw za zap zbl zea zen zgh zh
zu zun zza
""".split()

# Script codes in table order.
SCRIPT_CODES = """
Adlm Afak Aghb Ahom Arab Armi Armn Avst Bali Bamu Bass Batk Beng Bhks Blis
Bopo Brah Brai Bugi Buhd Cakm Cans Cari Cham Cher Chrs Cirt Copt Cpmn Cprt
Cyrl Deva Diak Dogr Dsrt Dupl Egyd Egyh Egyp Elba Elym Ethi Geok Geor Glag
Gong Gonm Goth Gran Grek Gujr Guru Hang Hani Hano Hans Hant Hatr Hebr Hira
Hluw Hmng Hmnp Hung Inds Ital Java Jurc Kali Kana Kawi Khar Khmr Khoj Kitl
Kits Knda Kpel Kthi Lana Laoo Latn Leke Lepc Limb Lina Linb Lisu Loma Lyci
Lydi Mahj Maka Mand Mani Marc Maya Medf Mend Merc Mero Mlym Modi Mong Moon
Mroo Mtei Mult Mymr Nagm Nand Narb Nbat Newa Nkdb Nkgb Nkoo Nshu Ogam Olck
Orkh Orya Osge Osma Ougr Palm Pauc Pcun Pelm Perm Phag Phli Phlp Phlv Phnx
Piqd Plrd Prti Psin Ranj Rjng Rohg Roro Runr Samr Sara Sarb Saur Sgnw Shaw
Shrd Shui Sidd Sind Sinh Sogd Sogo Sora Soyo Sund Sylo Syrc Tagb Takr Tale
Talu Taml Tang Tavt Telu Teng Tfng Tglg Thaa Thai Tibt Tirh Tnsa Toto Ugar
Vaii Visp Vith Wara Wcho Wole Xpeo Xsux Yezi Yiii Zanb
""".split()

# Regions with a two-letter code beside the ISO 3166-1 countries.
EXTRA_COUNTRY_CODES = ["AC", "AN", "CP", "CQ", "DG", "EA", "EU", "EZ", "FX", "IC", "TA", "XK"]

# Languages written in the Latin script alone.
LATIN_ONLY_LANGUAGES = set("""
aa ace ach ada af afh agq agr ak akz ale aln an ang arn aro arp arw asa ast
avk ayc ay bar bas bbj bem bew bez bfd bi bik bin bjn bkm bla br bss bum byv
ca cad car cay cch ceb cgg ch chb chk chn cho chy cic co cps crs cs csb cy
da dak dav del dgr din dje dsb dtp dua dum dyu dzg ebu ee efi egl eka enm eo
es esu et eu ewo ext fan fat fi fit fj fo fon frc frm fro frp frr frs fur fy
ga gaa gay gba gd gil gl gmh gn goh gor grb gsw guc gur guz gv gwi hai haw
hil ho hr hsb ht hu hup hus hz ia iba ibb ie ig ik ilo io is it izh jam jbo
jgo jmc jut kab kac kaj kam kcg kde kea ken kfo kg kgp khq ki kiu kj kkj kl
kln kmb kos kpe kr kri krj krl ksb ksf ksh kut kw la lag lam lb lg li lij
liv lkt lmo ln lol lou loz lt ltg lu lua lui lun luo luy lv mad maf mas mer
mfe mg mga mgh mgo mh mi mic min miq mjw mos moh mt mua mus mwl mwv mye na
nah nap naq nb nd nds nhn ng nia niu njo nl nmg nn nnh nov nr nso nus nv ny
nym nyn nyo nzi oc pag pam pap pau pcd pcm pdc pdt pfl pl pms pon pr prg pro
pt qu quc qug quy quz rap rar rgn rm rn rof rtm rug rup rw rwk sad saq sas
sba sbp sc scn sco sdc see seh sei ses sg sgs sid sk sl sli sly sm sma smj
smn sms sn snk srn srr ss ssy st stq suk sv sw szl tem teo ter tet tiv tkl
tli tmh tn to tog tpi trv ts tsi tum tvl tw twq ty umb unm ve vec vep vls
vmf vo vot vro vun wa wae war was wbp xh xog yao yap yav ybb yo yrl yuw zap
zea zu zun zza
""".split())

# The scripts of every other language, in stored order. "nan" has two rows.
OTHER_LANGUAGE_SCRIPTS = [
    tuple(row.split(": "))
    for row in " ".join("""
ab: Cyrl; ady: Cyrl; ae: Avst; aeb: Arab; ain: Kana Latn; akk: Xsux; alt:
Cyrl; am: Ethi; anp: Deva; ar: Arab Syrc; arc: Armi Nbat Palm; arq: Arab;
ars: Arab; ary: Arab; arz: Arab; as: Beng; av: Cyrl; awa: Deva; az: Latn
Arab Cyrl; ba: Cyrl; bal: Arab Latn; ban: Latn Bali; bax: Bamu; bbc: Latn
Batk; be: Cyrl; bej: Arab; ber: Latn Arab Tfng; bfq: Taml; bg: Cyrl; bhb:
Deva; bgn: Arab; bho: Deva; bm: Latn Nkoo; bn: Beng; bo: Tibt; bpy: Beng;
bqi: Arab; brh: Arab Latn; brx: Deva; bs: Latn Cyrl; bua: Cyrl; bug: Latn
Bugi; byn: Ethi; ccp: Cakm Beng; ce: Cyrl; chg: Arab; chm: Cyrl; chp: Latn
Cans; chr: Cher; ckb: Arab; cmn: Hant Hans Hani; cop: Copt Arab Grek; cr:
Cans Latn; crh: Cyrl; cu: Cyrl; cv: Cyrl; dar: Cyrl; de: Latn Runr; den:
Latn Cans; doi: Deva Arab Takr; dv: Thaa; dyo: Latn Arab; dz: Tibt; egy:
Egyp; el: Grek; elx: Xsux; en: Latn Dsrt Shaw; fa: Arab; ff: Latn Adlm; fil:
Latn Tglg; fr: Latn Dupl; gag: Latn Cyrl; gan: Hans Hani; gbz: Arab; gez:
Ethi; glk: Arab; gom: Deva Latn Knda Mlym Arab; gon: Deva Telu; got: Goth;
grc: Grek; gu: Gujr; ha: Latn Arab; hak: Hans Hant Hani; he: Hebr; hi: Deva
Latn Mahj; hif: Deva Latn; hit: Xsux; hmn: Latn Hmng; hne: Deva; hsn: Hans
Hani; hy: Armn; id: Latn Arab; ii: Yiii Latn; inh: Cyrl; iu: Cans Latn; ja:
Jpan Hani Hira Kana; jpr: Hebr; jrb: Hebr; jv: Latn Java; ka: Geor; kaa:
Cyrl Latn; kaw: Bali Java Kawi; kbd: Cyrl; kbl: Arab; kha: Latn Beng; kho:
Brah Khar; khw: Arab; kk: Cyrl Arab; km: Khmr; kn: Knda; ko: Kore Hang Hani;
koi: Cyrl; kok: Deva Latn; krc: Cyrl; kru: Deva; ks: Arab Deva; ku: Latn
Arab Cyrl; kum: Cyrl; kv: Cyrl Perm; ky: Cyrl Arab Latn; lad: Hebr; lah:
Arab; lez: Cyrl Aghb; lfn: Latn Cyrl; lo: Laoo; lrc: Arab; lus: Beng; lzh:
Hant; lzz: Latn Geor; mag: Deva; mai: Deva Tirh; mak: Latn Bugi; man: Latn
Nkoo; mde: Arab Latn; mdf: Cyrl; mdr: Latn Bugi; men: Latn Mend; mhr: Cyrl;
mk: Cyrl; ml: Mlym; mn: Cyrl Mong Phag; mnc: Mong; mni: Beng Mtei; mnw:
Mymr; mr: Deva Modi; mrj: Cyrl; ms: Latn Arab; mwr: Deva; my: Mymr; myv:
Cyrl; mzn: Arab; nan: Hans Hant Hani; nan: Latn Hans Hant Hani; ne: Deva;
new: Deva; nog: Cyrl; non: Runr; nqo: Nkoo; nwc: Ranj Newa Deva Sidd Brah;
oj: Cans Latn; om: Latn Ethi; or: Orya; os: Cyrl; osa: Osge Latn; ota: Arab;
pa: Guru Arab; pal: Phli Phlp; peo: Xpeo; phn: Phnx; pi: Latn Deva Mymr Sinh
Thai; pnt: Grek Cyrl Latn; prs: Arab; ps: Arab; raj: Deva; rif: Latn Tfng;
ro: Latn Cyrl; rom: Latn Cyrl; ru: Cyrl; rue: Cyrl; sa: Deva Gran Shrd Sidd
Sinh; sah: Cyrl; sam: Samr Hebr; sat: Olck Beng Deva Latn Orya; saz: Saur;
sd: Arab Deva Khoj Sind; sdh: Arab; se: Latn Cyrl Arab; sel: Cyrl; sga: Latn
Ogam; sh: Latn Cyrl; shi: Tfng Latn Arab; shn: Mymr; shs: Latn Dupl; shu:
Arab; si: Sinh; so: Latn Arab Osma; sog: Sogd Syrc Mani; son: Latn Arab; sq:
Latn Elba; sr: Cyrl Latn; su: Latn Sund; sus: Latn Arab; sux: Xsux; swb:
Arab Latn; swc: Arab Latn; syc: Syrc; syr: Syrc; ta: Taml; tcy: Knda; te:
Telu; tg: Cyrl Arab Latn; th: Thai; the: Deva; ti: Ethi; tig: Ethi; tk: Latn
Arab Cyrl; tkr: Latn Cyrl; tl: Latn Arab Blis; tlh: Piqd Latn; tly: Latn
Arab Cyrl; tr: Latn Arab; tru: Latn Syrc; tsd: Grek; tt: Cyrl; ttt: Latn
Arab Cyrl; tyv: Cyrl; tzm: Latn Tfng; udm: Cyrl Latn; ug: Arab Cyrl Latn;
uga: Ugar; uk: Cyrl; ur: Arab; uz: Latn Cyrl Arab; vai: Vaii Latn; vi: Latn
Hani; wal: Ethi; wo: Latn Arab; wuu: Hans Hani; xal: Cyrl; xmf: Geor; yi:
Hebr; yue: Hant Hans Hani; za: Latn Hans Hani; zbl: Blis; zen: Tfng; zgh:
Tfng; zh: Hans Hant Hani Bopo Latn Phag
""".split()).split("; ")
]

# Languages with no row in the language-scripts table.
LANGUAGES_WITHOUT_SCRIPTS = {"ase", "tok"}

# Names fixed by the engine, whatever the data says.
FIXED_LANGUAGE_NAMES = {
    "aa": "Afar",
    "ab": "Abkhazian",
    "ace": "Achinese",
    "zh": "Chinese",
    "en": "English",
    "ja": "Japanese",
    "he": "Hebrew",
    "id": "Indonesian",
    "nb": "Norwegian Bokm\u00e5l",
    "nan": "Min Nan Chinese",
    "ase": "American Sign Language",
    "tok": "Toki Pona",
    "tlh": "Klingon",
    "pr": "Pirate",
    "yuw": "Papua New Guinea",
    "sog": "Sogdien",
    "zbl": "Blissymbols",
    "gwi": "Gwich\u02bcin",
    "mgo": "Meta\u02bc",
    "mi": "M\u0101ori",
    "miq": "M\u00edskito",
    "pro": "Old Proven\u00e7al",
    "vo": "Volap\u00fck",
    "vro": "V\u00f5ro",
    "zu": "Zulu",
    "zun": "Zuni",
    "zza": "Zaza",
}

FIXED_SCRIPT_NAMES = {
    "Adlm": "Adlam",
    "Afak": "Afaka",
    "Aghb": "Caucasian Albanian",
    "Arab": "Arabic",
    "Cyrl": "Cyrillic",
    "Deva": "Devanagari",
    "Hani": "Han",
    "Hans": "Simplified Han",
    "Hant": "Traditional Han",
    "Hira": "Hiragana",
    "Kana": "Katakana",
    "Latn": "Latin",
    "Nshu": "N\u00fcshu",
    "Yiii": "Yi",
    "Zanb": "Zanabazar Square",
}

# ISO 15924 names of the scripts that neither iso-codes nor this version of
# CLDR names in English.
SUPPLEMENTARY_SCRIPT_NAMES = {
    "Nkdb": "Naxi Dongba",
    "Pcun": "Proto-Cuneiform",
    "Pelm": "Proto-Elamite",
    "Psin": "Proto-Sinaitic",
    "Ranj": "Ranjana",
    "Shui": "Shuishu",
}

FIXED_COUNTRY_NAMES = {
    "AC": "Ascension Island",
    "AN": "Netherlands Antilles",
    "AX": "\u00c5land Islands",
    "BL": "St. Barth\u00e9lemy",
    "CC": "Cocos (Keeling) Islands",
    "CI": "C\u00f4te d'Ivoire",
    "CN": "China",
    "CP": "Clipperton Island",
    "CQ": "Island of Sark",
    "CW": "Cura\u00e7ao",
    "DE": "Germany",
    "DG": "Diego Garcia",
    "EA": "Ceuta and Melilla",
    "EU": "European Union",
    "EZ": "Eurozone",
    "FR": "France",
    "FX": "France, Metropolitan",
    "GB": "United Kingdom",
    "IC": "Canary Islands",
    "JP": "Japan",
    "RE": "R\u00e9union",
    "SH": "St. Helena, Ascension and Tristan da Cunha",
    "TA": "Tristan da Cunha",
    "TW": "Taiwan",
    "US": "United States of America",
    "XK": "Kosovo",
    "ZA": "South Africa",
    "ZM": "Zambia",
    "ZW": "Zimbabwe",
}

EXPECTED_ROWS = {"languages": 617, "scripts": 191, "countries": 261, "language_scripts": 615}


def fail(message):
    sys.exit("make_locale_tables: " + message)


def load_json(folder, name, key):
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return json.load(f)[key]


def english_cldr():
    try:
        from babel import Locale
    except ImportError:
        fail("Babel is missing: apt-get install python3-babel, and run this script with /usr/bin/python3")
    return Locale("en")


# The closing qualifier of an ISO 639 name.
LANGUAGE_QUALIFIER = re.compile(r" \([^()]*\)$")


def language_names(iso_folder, cldr):
    iso3 = load_json(iso_folder, "iso_639-3.json", "639-3")
    iso2 = load_json(iso_folder, "iso_639-2.json", "639-2")
    iso5 = load_json(iso_folder, "iso_639-5.json", "639-5")
    by_alpha2 = {}
    by_alpha3 = {}
    for entries in (iso3, iso2):  # ISO 639-3 first: its names are in reading order.
        for e in entries:
            if "alpha_2" in e:
                by_alpha2.setdefault(e["alpha_2"], e["name"])
            by_alpha3.setdefault(e["alpha_3"], e["name"])
    for e in iso5:
        by_alpha3.setdefault(e["alpha_3"], e["name"])

    names = {}
    for code in LANGUAGE_CODES:
        if code in FIXED_LANGUAGE_NAMES:
            name = FIXED_LANGUAGE_NAMES[code]
        else:
            name = (by_alpha2 if len(code) == 2 else by_alpha3).get(code) or cldr.languages.get(code)
        if not name:
            fail("no name for language " + code)
        names[code] = name

    # Drop the qualifiers that no other name of the table needs.
    short = {code: LANGUAGE_QUALIFIER.sub("", name) for code, name in names.items()}
    uses = {}
    for code in names:
        uses[short[code]] = uses.get(short[code], 0) + 1
    for code in names:
        if code not in FIXED_LANGUAGE_NAMES and uses[short[code]] == 1:
            names[code] = short[code]
    return names


def script_names(iso_folder, cldr):
    iso = {e["alpha_4"]: e["name"] for e in load_json(iso_folder, "iso_15924.json", "15924")}
    names = {}
    for code in SCRIPT_CODES:
        if code in FIXED_SCRIPT_NAMES:
            name = FIXED_SCRIPT_NAMES[code]
        elif code in iso:
            name = re.split(r" \(|, ", iso[code])[0]
        else:
            name = cldr.scripts.get(code) or SUPPLEMENTARY_SCRIPT_NAMES.get(code)
        if not name:
            fail("no name for script " + code)
        names[code] = name
    return names


def reading_order(name):
    # "Congo, The Democratic Republic of the" -> "Democratic Republic of the Congo";
    # "Virgin Islands, U.S." -> "U.S. Virgin Islands". Lists such as
    # "Bonaire, Sint Eustatius and Saba" stay as they are.
    if ", " not in name:
        return name
    head, tail = name.rsplit(", ", 1)
    if not (tail.endswith(" of") or tail.endswith(" of the") or " " not in tail):
        return name
    turned = tail + " " + head
    if turned.startswith("The "):
        turned = turned[4:]
    return turned


def country_rows(iso_folder, cldr):
    iso = load_json(iso_folder, "iso_3166-1.json", "3166-1")
    names = {}
    for e in iso:
        names[e["alpha_2"]] = e.get("common_name") or reading_order(e["name"])
    if len(names) != 249:
        fail("expected 249 ISO 3166-1 codes, found %d" % len(names))
    for code in EXTRA_COUNTRY_CODES:
        if code in names:
            fail("region %s is already an ISO 3166-1 code" % code)
        names[code] = cldr.territories.get(code)
    names.update(FIXED_COUNTRY_NAMES)
    codes = sorted(names)
    # CQ stands after CR.
    codes.remove("CQ")
    codes.insert(codes.index("CR") + 1, "CQ")
    for code in codes:
        if not names[code]:
            fail("no name for country " + code)
    return [(code, names[code]) for code in codes]


def language_script_rows():
    others = {}
    for language, scripts in OTHER_LANGUAGE_SCRIPTS:
        others.setdefault(language, []).append(scripts)
    rows = []
    seen = {}
    for code in LANGUAGE_CODES:
        if code in LANGUAGES_WITHOUT_SCRIPTS:
            continue
        if code in LATIN_ONLY_LANGUAGES:
            rows.append((code, "Latn"))
            continue
        if code not in others:
            fail("no scripts for language " + code)
        index = seen.get(code, 0)
        seen[code] = index + 1
        rows.append((code, others[code][index]))
    for language, scripts in others.items():
        if seen.get(language, 0) != len(scripts):
            fail("scripts of %s do not match its rows" % language)
    if LATIN_ONLY_LANGUAGES & set(others):
        fail("a language is both Latin-only and listed with other scripts")
    return rows


def c_string(text):
    # UTF-8 bytes; non-ASCII as hexadecimal escapes, the literal split after
    # an escape when a hexadecimal digit follows.
    out = '"'
    after_escape = False
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if byte >= 0x80:
            out += "\\x%02x" % byte
            after_escape = True
            continue
        if after_escape and ch in "0123456789abcdefABCDEF":
            out += '" "'
        after_escape = False
        if ch in '"\\':
            out += "\\" + ch
        else:
            out += ch
    return out + '"'


def emit_table(name, comment, rows, per_line):
    lines = ["// " + comment, "const char *const %s[][2] = {" % name]
    cells = ["{ %s, %s }," % (c_string(a), c_string(b)) for a, b in rows]
    current = ""
    for cell in cells:
        if current and (len(current) + 1 + len(cell) > 120 or current.count("{") >= per_line):
            lines.append("\t" + current)
            current = cell
        else:
            current = cell if not current else current + " " + cell
    if current:
        lines.append("\t" + current)
    lines.append("\t{ nullptr, nullptr },")
    lines.append("};")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--iso-codes", default="/usr/share/iso-codes/json", help="folder of the iso-codes JSON files")
    parser.add_argument("--output", default=OUTPUT)
    args = parser.parse_args()

    if not os.path.isdir(args.iso_codes):
        fail("iso-codes JSON files not found in %s: apt-get install iso-codes" % args.iso_codes)
    cldr = english_cldr()

    languages = language_names(args.iso_codes, cldr)
    language_rows = [(code, languages[code]) for code in LANGUAGE_CODES]
    scripts = script_names(args.iso_codes, cldr)
    script_rows = [(scripts[code], code) for code in SCRIPT_CODES]
    countries = country_rows(args.iso_codes, cldr)
    language_scripts = language_script_rows()

    sizes = {
        "languages": len(language_rows),
        "scripts": len(script_rows),
        "countries": len(countries),
        "language_scripts": len(language_scripts),
    }
    if sizes != EXPECTED_ROWS:
        fail("unexpected table sizes %r" % sizes)
    if len(set(LANGUAGE_CODES)) != 616 or len(set(SCRIPT_CODES)) != 191:
        fail("duplicate codes")
    for code in LANGUAGE_CODES:
        if not re.fullmatch(r"[a-z]{2,3}", code):
            fail("bad language code " + code)
    for code in SCRIPT_CODES:
        if not re.fullmatch(r"[A-Z][a-z]{3}", code):
            fail("bad script code " + code)
    codes = [code for code, _ in countries]
    if codes[codes.index("CO"):codes.index("CO") + 5] != ["CO", "CP", "CR", "CQ", "CU"]:
        fail("CQ is not after CR")
    known_scripts = set(SCRIPT_CODES) | {"Jpan", "Kore"}
    for language, text in language_scripts:
        for script in text.split(" "):
            if script not in known_scripts:
                fail("unknown script %s of %s" % (script, language))

    parts = [
        "// Generated by tools/locales/make_locale_tables.py from the codes and names",
        "// it lists, Debian's iso-codes data and CLDR. Do not edit: run the generator.",
        "",
        '#include "core/string/locale_tables.h"',
        "",
        "namespace locale_tables {",
        "",
        emit_table("languages", "Language code, English name.", language_rows, 6),
        "",
        emit_table("scripts", "English name, script code.", script_rows, 4),
        "",
        emit_table("countries", "Country code, English name.", countries, 5),
        "",
        emit_table("language_scripts", "Language code, its script codes separated by spaces.", language_scripts, 6),
        "",
        "} // namespace locale_tables",
        "",
    ]
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(parts))
    print("wrote %s: %r" % (args.output, sizes))


if __name__ == "__main__":
    main()
