Dim gTotal

FUNCTION OnAfterOpen
gTotal = 0
END FUNCTION

FUNCTION Page0
XLDefs.Command(0,0).Data = M.Price * 2
If Q.X = 1 Then XLDefs.Command(0,1).Data = 5
gTotal = gTotal + 1
END FUNCTION

FUNCTION OnBeforeData_Page0
Row = Row + 1
END FUNCTION

Page0
