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

new method m1
call UpdateMethod m1
expect result = 0
# The method takes the page's title as its name.
expect method m1 = "New Tavorex 3D"
expect param m1 NrScanRegs = 2
print method m1

# The method as text, through the page's popup menu.
menu mnuCopyMethod
mouse PnlSetupScan1 2 300 200

new sample s1 name Buffer conc 25
new data d1 from m1 name Run7 samples s1
call InitMeasurement m1 d1
expect lock = "locked by client 1"
call CorrectionRequired m1 d1
expect result = true
call MeasureCorrection m1 d1
expect result = 0
call MeasureSample m1 3 1 s1
expect result = 0
# A minute later the background has expired: the user is asked and keeps it.
wait 60
answer no
call CorrectionRequired m1 d1
expect result = false
call ExitMeasurement m1
expect lock = "unlocked"

print curves
print points d1
# The stored data as the host shows it afterwards; the user selects its curve.
call LoadAcqData d1
print curves
select-curves 1
call GetSelectedCurves
view table
print rows QVSResult
print cell QVSResult 1 1
call HandleMenuCommand Table Graph
expect curve 1 = "Buffer(0)"
call Terminate
call ReleaseExtender
