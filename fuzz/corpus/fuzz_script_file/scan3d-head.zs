# The 3D scan module from set-up to a measured sample: a wavelength range, two time regions,
# the background correction, one sample, the method on the clipboard, and the results.
# A background stays valid for one minute on this instrument.
config MaxBaseValid "1 n"
module ZUNOScan3D
setup
call ClearMethod

# 600 to 500 nm in steps of 10 nm at 480 nm/min: one scan takes 12.5 s.
edit QVEWLHigh 600
edit QVEWLLow 500
edit QVEWLStep 10
expect entry QVEWLStep = 10
# A step beyond the instrument's range is refused by the page when the method is stored.
edit QVEWLStep 20
new method bad
call UpdateMethod bad
edit QVEWLStep 10

# Time regions: scans at 0 and 30 s, then at 60 and 90 s.
cell QVSScan 2 1 30
cell QVSScan 3 1 30
click QVPModScan(1)
expect rows QVSScan = 2
cell QVSScan 1 2 60
cell QVSScan 2 2 90
cell QVSScan 3 2 30
select-row QVSScan 2
expect control QVPModScan(2) = "visible enabled"
