#!/usr/bin/env python3
"""Derives the expected rows of the bank plug-in table (tests/boleto/bancos_test.cpp) from the
banks' rule tables, written out here rule by rule and sharing no code with the engine.

Run: python3 tests/golden/boleto/bancos_golden.py  -> prints the C++ rows.
Each row: the bank, the title's properties, then the nosso-número digit, the free field and
the five printed texts (None: not assigned). The digit and the free field are codes: a number
that does not fit its field refuses the title (DoesNotFit); the printed texts cut it."""

import datetime

YEAR = 2025  # the tests fix the clock in 2025

# ---- the engine's routines, from their descriptions ----

def fit(x, n, fill='0', left=False):
    x = x.upper().strip()
    out = ''
    for ch in x:
        c = ord(ch)
        if 32 <= c <= 126 and ch != '?':
            out += ch
        elif ch in 'ÀÁÂÃÄ': out += 'A'
        elif ch == 'Ç': out += 'C'
        elif ch in 'ÈÉÊË': out += 'E'
        elif ch in 'ÌÍÎÏ': out += 'I'
        elif ch == 'Ñ': out += 'N'
        elif ch in 'ÒÓÔÕÖ': out += 'O'
        elif ch in 'ÙÚÛÜ': out += 'U'
        else: out += ' '
    pad = max(n - len(out), 0)
    if left:
        return out[:n] + fill * pad
    return fill * pad + (out[-n:] if len(out) > n else out)

# A number of a code: right-aligned with "0", only leading zeros dropped beyond the width; any
# other character that would be dropped refuses the title. The printed texts cut it.
PRINTED = False

class DoesNotFit(Exception):
    pass

def z(x, n):
    whole = fit(x, max(n, len(x)))
    if not PRINTED and whole[:len(whole) - n].strip('0'):
        raise DoesNotFit((x, n))
    return whole[-n:]
def zb(x, n): return fit(x, n, ' ')
# A check digit's input where the code carries the number wider or not at all: its last n
# characters, zeros in front; the digit never refuses, the field that carries the number does.
def cut(x, n): return fit(x, n)
# The number as its field of n digits carries it, for a printed text taking its first characters:
# the zeros in front beyond n dropped.
def kept(x, n):
    while len(x) > n and x[0] == '0': x = x[1:]
    return x
def l(x, n): return fit(x, n, ' ', True)

def m10(s):
    total = 0
    for i, ch in enumerate(reversed(s)):
        p = int(ch) * (2 if i % 2 == 0 else 1)
        total += p // 10 + p % 10
    return str(0 if total % 10 == 0 else 10 - total % 10)

def r11(s, h):
    total, w = 0, 2
    for ch in reversed(s):
        total += int(ch) * w
        w = 2 if w == h else w + 1
    return total % 11

def m11(s, h=9):
    r = r11(s, h)
    return str(11 - r if r > 1 else 0)

def p_rule(r):
    return 'P' if r == 1 else str(11 - r) if r > 1 else '0'

def v11(s):
    r = r11(s, 9)
    return '1' if r == 0 else '0' if r == 1 else str(11 - r)

def p1973(s):
    w = '019731973197319731973'
    return sum(int(a) * int(b) for a, b in zip(s, w)) % 10

def sicoob(ag, cli, nn):
    if nn == '.': return '.'
    s = z(ag, 4) + z(cli, 10) + z(nn, 7)
    w = [3, 1, 9, 7]
    total = sum(int(ch) * w[i % 4] for i, ch in enumerate(s))
    r = total % 11
    return str(11 - r if r > 1 else 0)

def asbace(key):
    d1 = int(m10(key))
    while True:
        r = r11(key + str(d1), 7)
        if r != 1: break
        d1 = (d1 + 1) % 10
    d2 = 11 - r if r > 1 else 0
    return f'{d1}{d2}'

def semzeros(x):
    for i, ch in enumerate(x):
        if ch == '-' or ch in '123456789': return x[i:]
    return ''

# ---- the title ----

class T:
    def __init__(self, **kw):
        self.p = dict(kw)
    def __getattr__(self, k):
        return self.p.get(k, '')

ALIAS = {
    'ag': 'Cedente.ContaBancaria.CodigoAgencia', 'dag': 'Cedente.ContaBancaria.DigitoAgencia',
    'posto': 'Cedente.ContaBancaria.PostoAgencia', 'cc': 'Cedente.ContaBancaria.NumeroConta',
    'dcc': 'Cedente.ContaBancaria.DigitoConta', 'corr': 'Cedente.ContaBancaria.BancoCorrespondente',
    'agcorr': 'Cedente.ContaBancaria.CodigoAgenciaCorrespondente',
    'tipoconta': 'Cedente.ContaBancaria.TipoConta', 'uso': 'Cedente.ContaBancaria.UsoBanco',
    'tipocontrato': 'Cedente.ContaBancaria.TipoContrato',
    'numerocontrato': 'Cedente.ContaBancaria.NumeroContrato',
    'digitocontrato': 'Cedente.ContaBancaria.DigitoContrato',
    'imprimirdigito': 'Cedente.ContaBancaria.ImprimirDigitoBoleto',
    'regrapadrao': 'Cedente.ContaBancaria.NossoNumeroRegraPadrao',
    'ced': 'Cedente.CodigoCedente', 'dced': 'Cedente.DigitoCodigoCedente',
    'conv': 'Cedente.CodigoConvenio', 'empresa': 'Cedente.CodigoEmpresaBanco',
    'sete': 'Cedente.Cedente7posicoes',
    'nn': 'NossoNumero', 'cart': 'Carteira', 'parcela': 'Parcela', 'juliana': 'DataJuliana',
    'registrada': 'CobrancaRegistrada', 'impressao': 'TipoImpressaoBoleto',
    'especie': 'EspecieDocumento', 'venc': 'DataVencimento',
}

def w(t): return max(7, len(t.ced))
def yy(): return f'{YEAR % 100:02d}'
def registrada(t): return int(t.registrada or '1')
def imprime(t): return t.imprimirdigito == '1'
def uso_or_kept(t, n): return z(t.uso, n) if t.uso.strip() else None

# Each bank: name, dv(t), free(t), texts(t) -> [ag, nn, cart, especie, uso] (None: kept).

def b001():
    c7 = lambda t: len(t.conv) == 7
    dv = lambda t: m11(z(t.nn, 17)) if c7(t) else m11(z(t.nn, 11))
    free = lambda t: ('000000' + z(t.nn, 17) + z(t.cart, 2)) if c7(t) else (z(t.nn, 11) + z(t.ag, 4) + z(t.ced, 8) + z(t.cart, 2))
    def texts(t):
        nn = z(t.nn, 17) if c7(t) else z(t.nn, 11)
        if imprime(t): nn += '-' + dv(t)
        return [z(t.ag, 4) + '-' + t.dag + '/' + z(t.ced, 8) + '-' + t.dced, nn, z(t.cart, 2), 'DM', t.uso.strip()]
    return 'Banco do Brasil SA', dv, free, texts

def b004():
    dv = lambda t: m11(z(t.nn, 7))
    free = lambda t: z(t.ag, 4) + z(t.cc, 7) + z(t.dcc, 1) + z(t.nn, 7) + z(dv(t), 1) + z(t.cart, 2) + '000'
    texts = lambda t: [z(t.ag, 4) + '-' + t.dag + '/' + z(t.ced, 7) + '-' + t.dced, z(t.nn, 7) + '-' + dv(t), z(t.cart, 2), 'DM', t.uso.strip()]
    return 'BANCO DO NORDESTE', dv, free, texts

def b021():
    def dv(t):
        d1 = m11(z(t.nn, 8))
        return d1 + m11(z(t.nn, 8) + d1, 10)
    key = lambda t: z(t.nn, 8) + z((t.cc + t.dcc)[:11], 11) + '4' + '021'
    free = lambda t: key(t) + asbace(key(t))
    texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, 11) + '-' + t.dced, z(t.nn, 8) + '-' + dv(t), z(t.cart, 2), 'DM', t.uso.strip()]
    return 'BANESTES', dv, free, texts

def b033():
    long_nn = lambda t: len(t.nn) > 7
    dv = lambda t: m11(z(t.nn, 12)) if long_nn(t) else m11(z(t.nn, 7))
    free = lambda t: ('9' + z(t.ced, 7) + z(t.nn, 12) + dv(t) + '0' + z(t.cart, 3)) if long_nn(t) else ('9' + z(t.ced, 7) + '00000' + z(t.nn, 7) + dv(t) + '0' + z(t.cart, 3))
    texts = lambda t: [z(t.ag, 4) + '/' + (z(t.ced, 9) if len(t.ced) > 7 else z(t.ced, 7)),
                       (z(t.nn, 12) if long_nn(t) else z(t.nn, 7)) + '-' + dv(t), z(t.cart, 3), 'DM', t.uso.strip()]
    return 'Santander', dv, free, texts

def agdag_cedw(t): return z(t.ag, 4) + '-' + t.dag + '/' + z(t.ced, w(t)) + '-' + t.dced

def b094():
    dv = lambda t: p_rule(r11(z(t.cart, 2) + z(t.nn, 10), 7))
    free = lambda t: z(t.ced, 12) + z(t.nn, 10) + z(t.cart, 2) + '3'
    texts = lambda t: [agdag_cedw(t), z(kept(t.nn, 10)[:10], 10) + '-' + dv(t), z(t.cart, 2), 'DM', uso_or_kept(t, 7)]
    return 'Banco FINAXIS', dv, free, texts

def b104():
    dv = lambda t: m11(z(t.nn, 17))
    def s(t):
        n = z(t.nn, 17)
        c = z(t.ced, 7) if t.sete == 'True' else z(t.ced, 6) + z(t.dced, 1)
        return c + n[2:5] + n[0] + n[5:8] + n[1] + n[8:17]
    free = lambda t: s(t) + m11(s(t))
    esp = {'edApoliceSeguro': 'AP', 'edCheque': 'CH', 'edDuplicataMercantil': 'DM', 'edDuplicataMercantialIndicacao': 'DMI',
           'edDuplicataRural': 'DR', 'edDuplicataServico': 'DS', 'edDuplicataServicoIndicacao': 'DSI', 'edFatura': 'FAT',
           'edLetraCambio': 'LC', 'edMensalidadeEscolar': 'ME', 'edNotaCreditoComercial': 'NCC', 'edNotaCreditoExportacao': 'NCE',
           'edNotaCreditoIndustrial': 'NCI', 'edNotaCreditoRural': 'NCR', 'edNotaDebito': 'ND', 'edNotaPromissoria': 'NP',
           'edNotaPromissoriaRural': 'NPR', 'edNotaSeguro': 'NS', 'edParcelaConsorcio': 'PC', 'edRecibo': 'RC',
           'edTriplicataMercantil': 'TM', 'edTriplicataServico': 'TS'}
    texts = lambda t: [z(t.ag, 4) + '/' + (z(t.ced, 7) if t.sete == 'True' else z(t.ced, 6)) + '-' + t.dced,
                       z(t.nn, 17) + '-' + dv(t), l(t.cart, 2), esp.get(t.especie or 'edRecibo', ''), t.uso.strip()]
    return 'Caixa Econ. Federal', dv, free, texts

def b133(name='CRESOL', print329=False):
    dv = lambda t: p_rule(r11(z(t.cart, 2) + z(t.nn, 11), 7))
    free = lambda t: z(t.ag, 4) + z(t.cart, 2) + z(t.nn, 11) + z(t.cc, 7) + '0'
    if print329:
        texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, w(t)) + '-' + t.dced, z(kept(t.nn, 11)[:11], 11) + '-' + dv(t), z(t.cart, 3), 'DM', uso_or_kept(t, 7)]
    else:
        texts = lambda t: [agdag_cedw(t), z(t.cart, 2) + '/' + z(t.nn, 11) + '-' + dv(t), z(t.cart, 2), 'DM', t.uso]
    return name, dv, free, texts

def b212(name=' Banco Original S/A', fmt='212'):
    dv = lambda t: m10(z(t.ag, 4) + z(t.cart, 3) + z(t.nn, 10))
    free = lambda t: z(t.ag, 4) + z(t.cart, 3) + z(t.conv, 7) + z(t.nn, 10) + m10(z(t.ag, 4) + z(t.cart, 3) + z(t.nn, 10))
    nnagdag = lambda t: z(t.ag, 4) + z(t.dag, 1) + '/' + z(t.cart, 3) + '/' + z(t.nn, 10) + '-' + dv(t)
    if fmt == '212':
        texts = lambda t: [z(t.ag, 5) + '/' + z(t.ced, 8) + t.dced, nnagdag(t), z(t.cart, 3), 'DM', t.uso.strip()]
    elif fmt == '224':
        texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, 9) + t.dced, z(t.ag, 4) + '/' + z(t.cart, 3) + '/' + z(t.nn, 10) + '-' + dv(t), z(t.cart, 3), 'DM', t.uso]
    elif fmt == '594':
        texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, w(t)) + '-' + t.dced, z(kept(t.nn, 11)[:11], 11) + '-' + dv(t), z(t.cart, 3), 'DM', uso_or_kept(t, 7)]
    elif fmt == '604':
        texts = lambda t: [z(t.ag, 4) + z(t.dag, 1) + '/' + z(t.ced, 8) + z(t.dced, 1), nnagdag(t), z(t.cart, 3), 'DM', t.uso.strip()]
    elif fmt == '643':
        texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, 7), z(t.ag, 4) + '/' + z(t.cart, 3) + '/' + z(t.nn, 10) + dv(t), z(t.cart, 3), 'DM', t.uso]
    elif fmt == '707':
        texts = lambda t: [z(t.ag, 4) + '-' + t.dag + '/' + z(t.ced, 7) + '-' + t.dced, z(t.ag, 4) + t.dag + '/' + z(t.cart, 3) + '/' + z(t.nn, 10) + '-' + dv(t), z(t.cart, 3), 'DM', t.uso]
    return name, dv, free, texts

def b237():
    def r(t):
        if t.corr == '320': return r11(z(t.cart, 2) + cut(t.agcorr, 2) + cut(t.nn, 9), 7)
        if t.corr == '422': return r11(z(t.cart, 2) + yy() + z(t.nn, 8) + v11(z(t.nn, 8)), 7)
        return r11(z(t.cart, 2) + z(t.nn, 11), 7)
    dv = lambda t: p_rule(r(t))
    def free(t):
        if t.corr == '422': return z(t.ag, 4) + z(t.cart, 2) + yy() + z(t.nn, 8) + v11(z(t.nn, 8)) + z(t.cc, 7) + '0'
        if t.corr in ('229', '707'): return z(t.ag, 4) + z(t.cart, 2) + z(t.nn, 11) + z(t.ced, 7) + '0'
        return z(t.ag, 4) + z(t.cart, 2) + z(t.nn, 11) + z(t.cc, 7) + '0'
    def texts(t):
        if t.corr == '' and t.regrapadrao == '1':
            return [agdag_cedw(t), z(t.cart, 3) + '/' + z(kept(t.nn, 11)[:4], 4) + '/' + z(t.nn, 7) + '-' + dv(t), z(t.cart, 3), 'DM', uso_or_kept(t, 7)]
        if t.corr == '422':
            return [agdag_cedw(t), z(t.cart, 2) + '/' + yy() + z(t.nn, 8) + v11(t.nn) + '-' + dv(t), z(t.cart, 2), 'DM', t.uso.strip() or 'CIP130']
        return [agdag_cedw(t), z(t.cart, 2) + '/' + z(t.nn, 11) + '-' + dv(t), z(t.cart, 2), 'DM', t.uso]
    return 'BRADESCO S.A.', dv, free, texts

def b275():
    dv = lambda t: m10(z(t.nn, 15) + z(t.ag, 4) + z(t.cc, 7))
    free = lambda t: z(t.ag, 4) + z(t.cc, 7) + z(t.dcc, 1) + z(t.nn, 13)
    texts = lambda t: [z(t.ag, 4) + '/' + z(t.cc, 7) + '-' + t.dcc, z(t.nn, 15) + '-' + dv(t), z(t.cart, 1), '', t.uso.strip()]
    return 'Banco Real S.A.', dv, free, texts

def b336():
    dv = lambda t: p_rule(r11(z(t.cart, 3) + z(t.nn, 10), 7))
    free = lambda t: z(t.ced, 12) + z(t.nn, 10) + z(t.cart, 2) + ('4' if (t.impressao or '0') != '0' else '3')
    texts = lambda t: [agdag_cedw(t), z(t.cart, 3) + z(t.nn, 10) + dv(t), z(t.cart, 3), 'DM', t.uso]
    return 'C6 BANK', dv, free, texts

def b341():
    dv = lambda t: m10(z(t.ag, 4) + z(t.cc, 5) + z(t.cart, 3) + z(t.nn, 8))
    free = lambda t: z(t.cart, 3) + z(t.nn, 8) + dv(t) + z(t.ag, 4) + z(t.cc, 5) + m10(z(t.ag, 4) + z(t.cc, 5)) + '000'
    texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, 5) + '-' + t.dced, z(t.cart, 3) + '/' + z(t.nn, 8) + '-' + dv(t), z(t.cart, 3), 'DM', t.uso.strip()]
    return 'Banco Itaú S.A.', dv, free, texts

def b347():
    dv = lambda t: m11(cut(t.cart, 2) + cut(t.nn, 6))
    d = lambda t: m10(z(t.nn, 13) + z(t.ag, 4) + z(t.ced, 7))
    free = lambda t: z(t.ag, 4) + z(t.ced, 7) + d(t) + z(t.nn, 13)
    esp = {'edDuplicataMercantil': '01', 'edDuplicataMercantialIndicacao': '01', 'edDuplicataServico': '08',
           'edDuplicataServicoIndicacao': '08', 'edNotaSeguro': '03', 'edRecibo': '05'}
    texts = lambda t: [z(t.ag, 4) + '.' + z(t.ced, 7) + '.' + d(t), z(t.nn, 13), l(t.cart, 2), esp.get(t.especie or 'edRecibo', ''), t.uso.strip()]
    return 'SUDAMERIS', dv, free, texts

def b356():
    dv = lambda t: m10(z(t.nn, 15) + z(t.ag, 4) + z(t.cc, 7))
    free = lambda t: z(t.ag, 4) + z(t.cc, 7) + m10(z(t.nn, 13) + z(t.ag, 4) + z(t.cc, 7)) + z(t.nn, 13)
    texts = lambda t: [z(t.ag, 4) + '/' + z(t.cc, 7) + '-' + m10(z(t.nn, 7) + z(t.ag, 4) + z(t.cc, 7)), z(t.nn, 7), z(t.cart, 2), 'DM', t.uso.strip()]
    return 'Banco Real ABN AMRO', dv, free, texts

def b399():
    dv = lambda t: m11(z(t.nn, 10), 7) if registrada(t) != 0 else m11(t.nn, 9)
    def conta(t):
        if t.corr != '637': return z(t.cc, 5) + z(t.dcc, 2)
        return z(t.cc, 6) + t.dcc if len(t.dcc) == 1 else z(t.cc, 5) + t.dcc
    def free(t):
        if registrada(t) != 0: return z(t.nn, 10) + m11(z(t.nn, 10), 7) + z(t.ag, 4) + conta(t) + '001'
        return z(t.ced, 7) + z(t.nn[:len(t.nn) - 3] if len(t.nn) > 3 else '', 13) + z(t.juliana, 4) + '2'
    def texts(t):
        if registrada(t) != 1: return [None, None, None, '', None]
        if t.corr != '637': part = z(t.cc, 5) + '-' + z(t.dcc, 2)
        elif len(t.dcc) == 1: part = z(t.cc, 6) + '-' + t.dcc
        else: part = z(t.cc, 5) + '-' + z(t.dcc, 2)
        return [z(t.ag, 4) + '/' + part, z(t.nn, 10) + '-' + dv(t), None, '', t.uso.strip()]
    return 'HSBC', dv, free, texts

def b409():
    dv = lambda t: m11(z(t.nn, 10))
    def free(t):
        d = datetime.date(*map(int, reversed(t.venc.split('/'))))
        return '04' + d.strftime('%y%m%d') + z(t.ag, 4) + z(t.dag, 1) + z(t.nn, 10) + dv(t) + m11('1' + z(t.nn, 10) + dv(t))
    texts = lambda t: [zb(t.ag, 4) + '-' + z(t.dag, 1) + '/' + z(t.ced, 6) + '-' + z(t.dced, 1),
                       '1/' + z(t.nn, 10) + dv(t) + '/' + m11('1' + z(t.nn, 10) + dv(t)), l(t.cart, 3), 'DM', t.uso.strip()]
    return 'UNIBANCO', dv, free, texts

def b422():
    dv = lambda t: v11(z(t.nn, 8))
    free = lambda t: '7' + z(t.ag, 5) + z(t.cc, 8) + z(t.dced, 1) + z(t.nn, 8) + z(dv(t), 1) + '2'
    texts = lambda t: [z(t.ag, 5) + '/' + z(t.ced, 8) + '-' + z(t.dced, 1), z(t.nn, 8) + '-' + dv(t), z(t.cart, 2), 'DM', t.uso.strip()]
    return 'Banco Safra', dv, free, texts

def b453():
    def dv(t):
        r = p1973(z(t.ag, 4) + z(t.tipocontrato, 2) + z(t.numerocontrato, 7) + z(t.digitocontrato, 1) + z(t.nn, 7))
        return str(10 - r if r else 0)
    free = lambda t: '0' + z(t.ag, 3) + z(t.tipocontrato, 2) + z(t.numerocontrato, 7) + z(t.digitocontrato, 1) + z(t.nn, 7) + z(dv(t), 1) + '000'
    texts = lambda t: [z(t.ag, 4) + ' ' + z(t.tipoconta, 2) + '.' + z(t.cc, 7) + '-' + t.dcc, z(t.nn, 7) + '-' + dv(t), 'CV', 'DM', z(t.uso, 10)]
    return 'BANCO RURAL', dv, free, texts

def b479():
    dv = lambda t: m11(cut(t.nn, 8))
    free = lambda t: z(t.ced, 9) + z(t.nn, 14) + dv(t) + '8'
    texts = lambda t: [t.ag + '/' + t.ced, zb(t.nn, 14) + '-' + dv(t), l(t.cart, 3), 'DM', t.uso.strip()]
    return 'Bank Boston', dv, free, texts

def b653():
    dv = lambda t: m10(z(t.nn, 8))
    free = lambda t: '30000' + z(t.nn, 8) + z(t.empresa, 8) + '0000'
    texts = lambda t: [z(t.ag, 4) + '/' + z(t.ced, 9) + '-' + t.dced, z(t.nn, 8), z(t.cart, 3), 'DM', t.uso.strip()]
    return 'Banco Indusval S. A. - Voiter', dv, free, texts

def b745():
    dv = lambda t: m11(z(t.nn, 11))
    free = lambda t: '3' + z(t.cart, 3) + z(t.conv.strip(), 9) + z(t.nn, 11) + dv(t)
    def texts(t):
        esp = {'edDuplicataMercantil': 'DM', 'edDuplicataMercantialIndicacao': 'DMI'}.get(t.especie or 'edRecibo')
        return [z(t.ag, 4) + '/' + z(t.conv.strip(), 9), z(t.nn, 10) + '-' + dv(t), None, esp, t.uso.strip()]
    return 'CITIBANK', dv, free, texts

def b748():
    k = lambda t: z(t.ced, 5) if z(t.ced, 5) != '00000' else z(t.cc, 5)
    dv = lambda t: m11(z(t.ag, 4) + z(t.posto, 2) + k(t) + z(t.nn, 8))
    def free(t):
        s = ('1' if registrada(t) == 1 else '3') + z(t.cart, 1) + z(t.nn + dv(t), 9) + z(t.ag, 4) + z(t.posto, 2) + k(t) + '10'
        return s + m11(s)
    texts = lambda t: [z(t.ag, 4) + '.' + t.posto + '.' + z(t.ced, 5), z(kept(t.nn, 8)[:2], 2) + '/' + z(kept(t.nn, 8)[2:8], 6) + '-' + dv(t), z(t.cart, 3), 'DM', uso_or_kept(t, 7)]
    return 'SICREDI', dv, free, texts

def b756():
    dv = lambda t: sicoob(z(t.ag, 4), z(t.ced, 9) + z(t.dced, 1), t.nn)
    free = lambda t: z(t.cart, 1) + z(t.ag, 4) + z(t.cart, 2) + z(semzeros(t.ced), 6) + z(t.dced, 1) + z(t.nn, 7) + z(dv(t), 1) + z(t.parcela, 3)
    def texts(t):
        nn = z(t.nn, 7) + ('-' + dv(t) if imprime(t) else '')
        return [z(t.ag, 4) + '/' + z(semzeros(t.ced), 6) + t.dced, nn, z(t.cart, 1), 'DM', t.uso.strip()]
    return 'SICOOB', dv, free, texts

# ---- the rows: a few titles per bank, a row per branch ----

BASE = dict(ag='1234', dag='5', cc='67890', dcc='1', ced='4455667', dced='8', nn='12345678', cart='09', uso='')

ROWS = [
    ('001', b001(), [dict(BASE, conv='1234567', nn='12345670000000001', cart='17', ced='12345678', dced='9', uso=' USO '),
                     dict(BASE, conv='123456', nn='98765432101', cart='18', imprimirdigito='1')]),
    ('004', b004(), [dict(BASE, nn='7654321', cart='21', ced='123', dced='4')]),
    ('021', b021(), [dict(BASE, nn='12345678', cc='1234567890', dcc='1', cart='11', ced='55667788990', dced='2'),
                     dict(BASE, nn='00000017', cc='123', dcc='4', cart='11')]),
    ('033', b033(), [dict(BASE, nn='123456789012', ced='02345678', cart='101'),
                     dict(BASE, nn='1234567', ced='1234567', cart='102')]),
    ('094', b094(), [dict(BASE, nn='003456789012', cart='01', ced='123', uso='abc'),
                     dict(BASE, nn='0000000007', cart='02', ced='123456789')]),
    ('104', b104(), [dict(BASE, ced='123456', dced='7', nn='14000000000000001', cart='SR', especie='edDuplicataMercantil'),
                     dict(BASE, ced='7654321', dced='9', sete='True', nn='24000000000000123', cart='1', especie='edWarrant')]),
    ('133', b133(), [dict(BASE, nn='123', cart='1', ced='12345678', uso=' livre ')]),
    ('212', b212(), [dict(BASE, conv='7654321', nn='1234567890', cart='101')]),
    ('224', b212('BANCO FIBRA', '224'), [dict(BASE, conv='1', nn='55', cart='110', uso=' u ')]),
    ('237', b237(), [dict(BASE, ag='1234', cart='09', nn='00000000001', cc='0012345'),
                     dict(BASE, corr='', regrapadrao='1', nn='12345678901', cart='09', uso='x'),
                     dict(BASE, corr='320', agcorr='77', nn='123456789', cart='09'),
                     dict(BASE, corr='320', agcorr='1277', nn='12345678901', cart='09'),
                     dict(BASE, corr='422', nn='12345678', cart='09', uso=''),
                     dict(BASE, corr='229', nn='55', cart='09', ced='99'),
                     dict(BASE, corr='707', nn='55', cart='09', ced='99', uso=' keep '),
                     dict(BASE, corr='999', nn='55', cart='09', ced='99')]),
    ('246', b212('ABC do Brasil', '212'), [dict(BASE, conv='12', nn='9', cart='1')]),
    ('274', b133('Banco BMP'), [dict(BASE, nn='99999999999', cart='22')]),
    ('275', b275(), [dict(BASE, nn='003456789012345', cart='7')]),
    ('329', b133('QI SCD', True), [dict(BASE, nn='000056789012345', cart='001', uso='u')]),
    ('336', b336(), [dict(BASE, nn='1234', cart='001', ced='00345678901234'),
                     dict(BASE, nn='1234', cart='001', impressao='1')]),
    ('341', b341(), [dict(BASE, ag='0057', cc='12345', ced='98765', dced='4', cart='110', nn='12345678')]),
    ('347', b347(), [dict(BASE, nn='123456', cart='3', especie='edDuplicataServico'),
                     dict(BASE, nn='1234567', cart='01')]),
    ('356', b356(), [dict(BASE, nn='1234567', cart='20')]),
    ('399', b399(), [dict(BASE, cc='12345', dcc='7', nn='1234567890'),
                     dict(BASE, cc='123456', dcc='7', corr='637', nn='1234567890'),
                     dict(BASE, cc='12345', dcc='78', corr='637', nn='1234567890'),
                     dict(BASE, registrada='0', ced='1234567', nn='1234567890123456', juliana='0535')]),
    ('409', b409(), [dict(BASE, ag='12', nn='123456', ced='1234567', venc='22/02/2025', cart='5')]),
    ('422', b422(), [dict(BASE, nn='12345678', ced='123')]),
    ('453', b453(), [dict(BASE, ag='0234', tipoconta='3', tipocontrato='1', numerocontrato='2345678', digitocontrato='9', nn='1234567', uso='77')]),
    ('457', b133('UY3'), [dict(BASE, nn='42', cart='9')]),
    ('479', b479(), [dict(BASE, ag='12', ced='345', nn='12345678', cart='7', uso='z'),
                     dict(BASE, ag='12', ced='345', nn='71234567890123', cart='7')]),
    ('594', b212('ASA SCD.', '594'), [dict(BASE, nn='003456789012', cart='5', conv='1234567')]),
    ('604', b212('BANCO INDUSTRIAL DO BRASIL', '604'), [dict(BASE, nn='77', cart='5')]),
    ('643', b212('Banco Pine S/A', '643'), [dict(BASE, nn='77', cart='5', uso='raw ')]),
    ('653', b653(), [dict(BASE, nn='12345678', empresa='87654321', cart='1')]),
    ('707', b212('DAYCOVAL', '707'), [dict(BASE, nn='77', cart='5')]),
    ('745', b745(), [dict(BASE, conv=' 12345 ', nn='12345678901', cart='100', especie='edDuplicataMercantialIndicacao'),
                     dict(BASE, conv='9', nn='1', cart='100')]),
    ('748', b748(), [dict(BASE, posto='02', ced='12345', nn='25200001', cart='1', uso='xy'),
                     dict(BASE, posto='02', ced='0', cc='98765', nn='25200001', cart='1', registrada='0')]),
    ('756', b756(), [dict(BASE, ag='3069', ced='0000123', dced='4', nn='1', cart='1', parcela='1'),
                     dict(BASE, ag='3069', ced='123', dced='4', nn='12', cart='1', parcela='003', imprimirdigito='1')]),
]

def cpp(s):
    return 'kKept' if s is None else '"' + s + '"'

def main():
    global PRINTED
    print('    // base: ' + ', '.join('%s=%s' % kv for kv in BASE.items()))
    for code, (name, dv, free, texts), titles in ROWS:
        for p in titles:
            t = T(**p)
            diff = {k: v for k, v in p.items() if BASE.get(k) != v}
            props = ', '.join('{"%s", "%s"}' % kv for kv in diff.items())
            PRINTED = False
            d, f = dv(t), free(t)
            assert len(f) == 25, (code, f)
            PRINTED = True
            ts = texts(t)
            print('    {"%s", "%s", {%s},\n     "%s", "%s", {%s}},' % (code, name, props, d, f, ', '.join(cpp(x) for x in ts)))

if __name__ == '__main__':
    main()
