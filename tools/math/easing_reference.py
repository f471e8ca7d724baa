#!/usr/bin/env python3
"""Double-precision reference values of the easing curves, typed from the
published formulas, for tests/core/math/test_easing_equations.cpp. Prints one
row per transition (linear, sine, quint, quart, quad, expo, elastic, cubic,
circ, bounce, back, spring) with the in, out, in-out and out-in forms at
b = 2, c = 3, d = 2.
"""
import math
PI=math.pi
def mk(inf,outf,inout=None,outin=None):
    def oi(t,b,c,d):
        h=c/2
        return outf(2*t,b,h,d) if t<d/2 else inf(2*t-d,b+h,h,d)
    def io_comp(t,b,c,d):
        h=c/2
        return inf(2*t,b,h,d) if t<d/2 else outf(2*t-d,b+h,h,d)
    return [inf,outf,inout or io_comp, oi]
lin=lambda t,b,c,d: c*t/d+b
def s_in(t,b,c,d): return -c*math.cos(t/d*PI/2)+c+b
def s_out(t,b,c,d): return c*math.sin(t/d*PI/2)+b
def s_io(t,b,c,d): return -c/2*(math.cos(PI*t/d)-1)+b
def pw(n):
    def i(t,b,c,d): return c*(t/d)**n+b
    def o(t,b,c,d):
        if n%2: return c*((t/d-1)**n+1)+b
        return -c*((t/d-1)**n-1)+b
    def io(t,b,c,d):
        s=t/(d/2)
        if s<1: return c/2*s**n+b
        if n%2: return c/2*((s-2)**n+2)+b
        return -c/2*((s-2)**n-2)+b
    return i,o,io
def quad_io(t,b,c,d):
    u=t/(d/2)
    return c/2*u*u+b if u<1 else -c/2*((u-1)*(u-3)-1)+b
def e_in(t,b,c,d): return b if t==0 else c*2**(10*(t/d-1))+b-c*0.001
def e_out(t,b,c,d): return b+c if t==d else c*1.001*(1-2**(-10*t/d))+b
def e_io(t,b,c,d):
    if t==0: return b
    if t==d: return b+c
    u=2*t/d
    return c/2*2**(10*(u-1))+b-c*0.0005 if u<1 else c/2*1.0005*(2-2**(-10*(u-1)))+b
def el_in(t,b,c,d):
    if t==0: return b
    u=t/d
    if u==1: return b+c
    p=0.3*d; s=p/4
    return -c*2**(10*(u-1))*math.sin((d*(u-1)-s)*2*PI/p)+b
def el_out(t,b,c,d):
    if t==0: return b
    u=t/d
    if u==1: return b+c
    p=0.3*d; s=p/4
    return c*2**(-10*u)*math.sin((d*u-s)*2*PI/p)+c+b
def el_io(t,b,c,d):
    if t==0: return b
    u=t/(d/2)
    if u==2: return b+c
    p=0.45*d; s=p/4; v=u-1
    if u<1: return -0.5*c*2**(10*v)*math.sin((d*v-s)*2*PI/p)+b
    return c*2**(-10*v)*math.sin((d*v-s)*2*PI/p)*0.5+c+b
def ci_in(t,b,c,d): return -c*(math.sqrt(1-(t/d)**2)-1)+b
def ci_out(t,b,c,d): return c*math.sqrt(1-(t/d-1)**2)+b
def ci_io(t,b,c,d):
    u=t/(d/2)
    return -c/2*(math.sqrt(1-u*u)-1)+b if u<1 else c/2*(math.sqrt(1-(u-2)**2)+1)+b
def bo_out(t,b,c,d):
    u=t/d
    if u<1/2.75: return c*7.5625*u*u+b
    if u<2/2.75: return c*(7.5625*(u-1.5/2.75)**2+0.75)+b
    if u<2.5/2.75: return c*(7.5625*(u-2.25/2.75)**2+0.9375)+b
    return c*(7.5625*(u-2.625/2.75)**2+0.984375)+b
def bo_in(t,b,c,d): return c-bo_out(d-t,0,c,d)+b
def sp_out(t,b,c,d):
    u=t/d
    return ((1-u)**2.2*math.sin(PI*u*(0.2+2.5*u**3))+u)*(1+1.2*(1-u))*c+b
def sp_in(t,b,c,d): return c-sp_out(d-t,0,c,d)+b
S=1.70158
def ba_in(t,b,c,d):
    u=t/d; return c*u*u*((S+1)*u-S)+b
def ba_out(t,b,c,d):
    u=t/d-1; return c*(u*u*((S+1)*u+S)+1)+b
def ba_io(t,b,c,d):
    s2=S*1.525; u=t/(d/2)
    if u<1: return c/2*u*u*((s2+1)*u-s2)+b
    v=u-2; return c/2*(v*v*((s2+1)*v+s2)+2)+b
q5=pw(5); q4=pw(4); q3=pw(3)
rows=[
 [lin,lin,lin,lin],
 mk(s_in,s_out,s_io),
 mk(*q5),
 mk(*q4),
 mk(pw(2)[0],pw(2)[1],quad_io),
 mk(e_in,e_out,e_io),
 mk(el_in,el_out,el_io),
 mk(*q3),
 mk(ci_in,ci_out,ci_io),
 mk(bo_in,bo_out),
 mk(ba_in,ba_out,ba_io),
 mk(sp_in,sp_out),
]
ts=[0.0,0.3,0.75,1.0,1.5,1.9]
print("// b = 2, c = 3, d = 2 at t = " + ", ".join(str(t) for t in ts))
for r in rows:
    print("\t{")
    for f in r:
        print("\t\t{ " + ", ".join("%.9g"%f(t,2.0,3.0,2.0) for t in ts) + " },")
    print("\t},")
