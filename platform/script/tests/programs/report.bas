iCol = Report.AddColumn("Model Number", 1.0, taLeftJustify,"@")
Report.SetColumnLink(iCol,Link1)
iCol = Report.AddColumn("Colours", 1.0, taLeftJustify,"")
Report.AddReportText(rsTitle, "Quote for " + _CR + "line two"+ dgData.GetData(InputRow,"stdProductName",0) +" and " + Report.RowCount+ "", 0, "Arial",10,0)
Report.AddReportText(rsTitle, "Date: Jan 1, 2025",DT_RIGHT, "Arial",10,0)
RowCount = dgData.RowCount
for iRow = 0 to RowCount-1
Report.AddRow
szData = RVForm.Link("Color",0).FormatData(dgData.GetData(iRow,"Color",0))
szGroupData = AppendString("",szData,"")
szData = RVForm.Link("Size",0).FormatData(dgData.GetData(iRow,"Size",0))
szGroupData = AppendString(szGroupData, szData,_CR)
Report.SetDataByIndex(0,dgData.GetData(iRow,"ModelNumber",0))
Report.SetDataByIndex(1, szGroupData)
Next
Report.DeleteBlankColumns
